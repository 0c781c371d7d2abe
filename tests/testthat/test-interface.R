native <- function(v, W, threshold, alpha, beta, minSize) {
  iface_quiet(native_quarnel(v, W, threshold, alpha, beta, minSize))
}

# Two cracks: a horizontal one in row 4 and a short vertical one in column 1.
two_cracks <- function() {
  m <- matrix(200, 6, 9)
  m[4, 3:8] <- 40
  m[1:3, 1] <- 60
  m
}

test_that("bad arguments are refused in R with messages naming the argument", {
  m <- two_cracks()
  bad <- list(
    list(quote(quarnel(data.frame(a = 1:3), 100, 0, 0, 0)), "'image' must be a numeric matrix, not a data frame"),
    list(quote(quarnel(list(1, 2), 100, 0, 0, 0, W = 2)), "'image' must be a numeric, integer or logical matrix"),
    list(quote(quarnel(factor(1:4), 100, 0, 0, 0, W = 2)), "'image' must be a numeric, integer or logical matrix"),
    list(quote(quarnel(c(1i, 2i), 100, 0, 0, 0, W = 2)), "'image' must be a numeric, integer or logical matrix"),
    list(quote(quarnel(array(1, c(2, 2, 3, 1)), 100, 0, 0, 0)), "'image' must be a matrix of grey values, not an array of 4 dimensions"),
    list(quote(quarnel(c("a.bmp", "b.bmp"), 100, 0, 0, 0)), "'image' must be a single file path"),
    list(quote(quarnel(NA_character_, 100, 0, 0, 0)), "'image' must be a single file path"),
    list(quote(quarnel(threshold = 100, alpha = 0, beta = 0, minSize = 0)), "'image' must be given"),
    list(quote(quarnel(c(1, 2, 3), threshold = 100, alpha = 0, beta = 0, minSize = 0)), "'W' must be given when 'image' is a vector"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = 0)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = -2)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = 2.5)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = NA)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = c(6, 6))), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = "6")), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = 2^31)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = -1)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.vector(m), 100, 0, 0, 0, W = Inf)), "'W' must be a single whole number of at least 1"),
    list(quote(quarnel(as.list(as.vector(m)), 100, 0, 0, 0, W = 6)), "'image' must be a numeric"),
    list(quote(quarnel(NULL, 100, 0, 0, 0, W = 6)), "'image' must be a numeric"),
    list(quote(quarnel(m, c(100, 50), 0, 0, 0)), "'threshold' must be a single number"),
    list(quote(quarnel(m, "100", 0, 0, 0)), "'threshold' must be a single number"),
    list(quote(quarnel(m, numeric(0), 0, 0, 0)), "'threshold' must be a single number"),
    list(quote(quarnel(m, TRUE, 0, 0, 0)), "'threshold' must be a single number"),
    list(quote(quarnel(m, 100, list(0), 0, 0)), "'alpha' must be a single number"),
    list(quote(quarnel(m, 100, 0, 1:2, 0)), "'beta' must be a single number"),
    list(quote(quarnel(m, 100, NA, 0, 0)), "'alpha' must be a single finite number, not NA"),
    list(quote(quarnel(m, 100, NaN, 0, 0)), "'alpha' must be a single finite number, not NaN"),
    list(quote(quarnel(m, 100, Inf, 0, 0)), "'alpha' must be a single finite number, not Inf"),
    list(quote(quarnel(m, 100, 0, NA_real_, 0)), "'beta' must be a single finite number, not NA"),
    list(quote(quarnel(m, 100, 0, NaN, 0)), "'beta' must be a single finite number, not NaN"),
    list(quote(quarnel(m, 100, 0, -Inf, 0)), "'beta' must be a single finite number, not -Inf"),
    list(quote(quarnel(m, 100, 0, 0, 2.5)), "'minSize' must be a single whole number"),
    list(quote(quarnel(m, 100, 0, 0, NA)), "'minSize' must be a single whole number"),
    list(quote(quarnel(m, 100, 0, 0, 1e10)), "'minSize' must be a single whole number"),
    list(quote(quarnel(m, 100, 0, 0, "3")), "'minSize' must be a single whole number"),
    list(quote(quarnel(m, "automatic")), "'threshold' must be a single number or \"auto\""),
    list(quote(quarnel(m, c("auto", "auto"))), "'threshold' must be a single number or \"auto\""),
    list(quote(quarnel(m, threshold = NULL)), "'threshold' must be a single number or \"auto\", not NULL"),
    list(quote(quarnel(m, 100, max_cluster = -1)), "'max_cluster' must be a single number of at least 0"),
    list(quote(quarnel(m, 100, max_cluster = NA)), "'max_cluster' must be a single number of at least 0"),
    list(quote(quarnel(m, 100, max_cluster = "10")), "'max_cluster' must be a single number of at least 0"),
    list(quote(quarnel(m, 100, 0, 0, 0, quiet = NA)), "'quiet' must be TRUE or FALSE"),
    list(quote(quarnel(m, 100, 0, 0, 0, keep.image = "yes")), "'keep.image' must be TRUE or FALSE")
  )
  for (case in bad) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
  }
})


test_that("a weight that is not finite is refused by quarnel() alone", {
  m <- two_cracks()
  # the threshold keeps its meaning of NA and NaN: no crack pixel
  for (t in list(NA, NaN)) {
    r <- iface_quiet(quarnel(m, t, 0.01, 0.1, 0))
    expect_identical(r$cracks, numeric(0))
  }
  # the native entry still takes a NaN weight: the search takes no step
  r <- native(as.vector(t(m)), ncol(m), 100, NA_real_, 0.1, 0)
  expect_length(r$cracks, 6 * 2)
  expect_true(all(r$cracks[seq(1, length(r$cracks), 6)] == 0))
})

test_that("a bad call prints nothing: the checks run before the analysis", {
  expect_silent(try(quarnel(two_cracks(), 100, 0, 0, 1.5), silent = TRUE))
})

test_that("a call in the old argument order is refused with the new order shown", {
  m <- two_cracks()
  v <- as.vector(m)
  old <- list(
    list(quote(quarnel(m, 6, 100, 0.01, 0.1, 2)), "this call has 6 unnamed arguments"),
    list(quote(quarnel(v, 6, 100, 0.01, 0.1, 2, quiet = TRUE)), "this call has 6 unnamed arguments"),
    list(quote(quarnel(m, NULL, 100, 0.01, 0.1, 2)), "this call has 6 unnamed arguments"),
    list(quote(quarnel(v, NULL, 100, 0.01, 0.1)), "its second argument is NULL"),
    list(quote(quarnel(m, NULL)), "its second argument is NULL")
  )
  for (case in old) {
    err <- expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
    expect_match(conditionMessage(err),
                 "quarnel(image, threshold, alpha, beta, minSize, W = NULL, ...)", fixed = TRUE)
  }
  # the calls a person types in the new order, and old calls that name W
  want <- native(v, 6L, 100, 0.01, 0.1, 2)
  forward <- function(...) quarnel(..., quiet = TRUE)
  new <- list(
    positional = quote(quarnel(m, 100, 0.01, 0.1, 2)),
    vector_W_named = quote(quarnel(v, 100, 0.01, 0.1, 2, W = 6)),
    old_W_second = quote(quarnel(v, 6, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 2)),
    forwarded = quote(forward(v, 100, 0.01, 0.1, 2, W = 6))
  )
  for (name in names(new)) {
    r <- iface_quiet(eval(new[[name]]))
    expect_identical(unclass(r)[1:3], want, info = name)
  }
})

test_that("W shapes a bare vector only, and only into whole columns", {
  m <- two_cracks()
  refused <- list(
    list(quote(quarnel(m, 100, W = 9)), "'W' must be left out for a matrix, which has its own 6 rows"),
    list(quote(quarnel(m, 100, W = 54)), "'W' must be left out for a matrix"),
    list(quote(quarnel(m > 100, W = 3)), "'W' must be left out for a matrix"),
    list(quote(quarnel(c(200, 40, 40, 200, 40), 100, W = 2)),
         "'W' must divide the length of 'image': 5 values do not fill whole columns of W = 2 rows"),
    list(quote(quarnel(as.vector(m), 100, W = 55)), "'W' must divide the length of 'image'"),
    list(quote(quarnel(1:10, 100, W = 3)), "'W' must divide the length of 'image'")
  )
  for (case in refused) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
  }
  # W equal to the matrix's own rows is no conflict
  same <- iface_quiet(quarnel(m, 100, 0.01, 0.1, 2, W = 6L))
  expect_identical(unclass(same)[1:3], native(as.vector(m), 6L, 100, 0.01, 0.1, 2))
  # the values beyond W x H, which the R layer refuses, stay unread natively
  expect_identical(native(c(200, 40, 40, 200, 40), 2, 100, 0, 0, 0)$crackclusters,
                   list(c(1L, 2L, 2L, 1L)))
})

test_that("every form of image gives the native result unchanged", {
  m <- two_cracks()
  want <- native(as.vector(m), 6L, 100, 0.01, 0.1, 2)
  forms <- list(
    double_matrix = quote(quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 2)),
    integer_matrix = quote(quarnel(matrix(as.integer(m), 6), threshold = 100, alpha = 0.01,
                                   beta = 0.1, minSize = 2)),
    vector_with_W = quote(quarnel(as.vector(m), 100, 0.01, 0.1, 2, W = 6)),
    integer_vector = quote(quarnel(as.integer(m), 100L, 0.01, 0.1, 2L, W = 6L)),
    matrix_with_dimnames = quote(quarnel(`dimnames<-`(m, list(letters[1:6], LETTERS[1:9])),
                                         threshold = 100, alpha = 0.01, beta = 0.1, minSize = 2))
  )
  for (name in names(forms)) {
    r <- iface_quiet(eval(forms[[name]]))
    expect_s3_class(r, "quarnel")
    expect_identical(names(r), c("crackpaths", "cracks", "crackclusters"))
    stripped <- r
    attributes(stripped) <- list(names = names(r))
    expect_identical(stripped, want, info = name)
    expect_identical(attr(r, "grid"), c(W = 6L, H = 9L), info = name)
  }
  expect_length(want$crackpaths, 2)
})

test_that("values whose result is defined pass the checks and give it", {
  m <- two_cracks()
  empty <- list(crackpaths = list(), cracks = numeric(0), crackclusters = list())
  cases <- list(
    nan_threshold = list(quote(quarnel(m, NaN, 0, 0, 0)), c(W = 6L, H = 9L)),
    na_threshold = list(quote(quarnel(m, NA, 0, 0, 0)), c(W = 6L, H = 9L)),
    real_na_threshold = list(quote(quarnel(m, NA_real_, 0, 0, 0)), c(W = 6L, H = 9L)),
    negative_minSize = list(quote(quarnel(m, 100, 0, 0, -1)), c(W = 6L, H = 9L)),
    empty_vector = list(quote(quarnel(numeric(0), 100, 0, 0, 0, W = 1)), c(W = 1L, H = 0L)),
    empty_matrix = list(quote(quarnel(matrix(0, 0, 0), threshold = 100, alpha = 0, beta = 0,
                                      minSize = 0)), c(W = 1L, H = 0L)),
    empty_columns = list(quote(quarnel(matrix(0, 4, 0), threshold = 100, alpha = 0, beta = 0,
                                       minSize = 0)), c(W = 4L, H = 0L)),
    empty_auto = list(quote(quarnel(matrix(0, 4, 0))), c(W = 4L, H = 0L))
  )
  for (name in names(cases)) {
    lines <- capture.output(r <- eval(cases[[name]][[1]]))
    expect_identical(lines, c("max. crack length: 0.000000", "0 cracks found"), info = name)
    expect_identical(r[1:3], empty, info = name)
    expect_identical(attr(r, "grid"), cases[[name]][[2]], info = name)
  }
  # infinite parameters reach the analysis; a negative step weight is its error
  expect_length(iface_quiet(quarnel(m, Inf, 0, 0, 0))$crackclusters, 1)
  err <- expect_error(iface_quiet(quarnel(m, 100, -1, 0, 0)), "negative weight")
  expect_s3_class(err, "quarnel_analysis_error")
})

test_that("quiet silences the console lines and nothing else", {
  m <- two_cracks()
  loud <- capture.output(a <- quarnel(m, 100, 0.01, 0.1, 2))
  expect_identical(loud, c("max. crack length: 5.000000", "2 cracks found"))
  expect_silent(b <- quarnel(m, 100, 0.01, 0.1, 2, quiet = TRUE))
  expect_identical(unclass(a)[1:3], unclass(b)[1:3])
  # a refused analysis still reports its error
  expect_error(quarnel(m, 100, -1, 0, 0, quiet = TRUE), "negative weight")
})

test_that("the attributes carry the grid, the parameters, the call, the census and the image", {
  m <- two_cracks()
  r <- iface_quiet(quarnel(m, threshold = 100L, alpha = 0.01, beta = 0.1, minSize = 2))
  expect_identical(names(attributes(r)),
                   c("names", "grid", "params", "call", "census", "origin", "image", "class"))
  expect_identical(attr(r, "params"),
                   list(threshold = 100, alpha = 0.01, beta = 0.1, minSize = 2L))
  expect_identical(attr(r, "call"),
                   quote(quarnel(image = m, threshold = 100L, alpha = 0.01, beta = 0.1,
                                 minSize = 2)))
  expect_identical(attr(r, "census"), c(dark_pixels = 9, clusters = 2, largest_cluster = 6))
  # the matrix itself is kept by default, so that plot() shows the photo
  expect_identical(attr(r, "image"), m)
  expect_null(attr(iface_quiet(quarnel(m, 100, 0.01, 0.1, 2, keep.image = FALSE)), "image"))

  kept <- iface_quiet(quarnel(m, 100, 0.01, 0.1, 2, keep.image = TRUE))
  expect_identical(attr(kept, "image"), m)
  kept <- iface_quiet(quarnel(as.vector(m), 100, 0.01, 0.1, 2, W = 6, keep.image = TRUE))
  expect_identical(attr(kept, "image"), m)
  # the defaults suit 0-255 photos
  expect_identical(attr(iface_quiet(quarnel(m, 100)), "params"),
                   list(threshold = 100, alpha = 0.01, beta = 0.1, minSize = 20L))
})

test_that("a logical mask is analysed with TRUE as the crack and steps of their length", {
  mask <- matrix(FALSE, 5, 6)
  mask[cbind(1:4, 2:5)] <- TRUE   # a diagonal of four pixels
  mask[5, 1] <- TRUE               # a single pixel
  mask[1, 6] <- NA                 # NA is no crack
  r <- iface_quiet(quarnel(mask, minSize = 0, keep.image = TRUE))
  expect_identical(attr(r, "params"), list(threshold = 0.5, alpha = 0, beta = 0, minSize = 0L))
  expect_identical(attr(r, "image"), mask)
  grey <- ifelse(is.na(mask) | !mask, 1, 0)
  expect_identical(unclass(r)[1:3], native(as.vector(grey), 5L, 0.5, 0, 0, 0))
  # every step costs its geometric length: three diagonal steps
  expect_equal(r$cracks[1:2], c(3 * sqrt(2), 4), tolerance = 1e-7)
  expect_identical(attr(iface_quiet(quarnel(mask, minSize = 1)), "params")$minSize, 1L)
  # a vector of logicals with W is a mask too
  expect_identical(unclass(iface_quiet(quarnel(as.vector(mask), minSize = 0, W = 5)))[1:3],
                   unclass(r)[1:3])
  # +mask is the old reading: TRUE as grey 1, so FALSE is the dark side
  old <- iface_quiet(quarnel(+mask, 0.5, 0, 0, 0))
  expect_identical(sum(lengths(old$crackclusters)) / 2, as.double(sum(!mask, na.rm = TRUE)))

  refused <- list(
    list(quote(quarnel(mask, 0.5)), "'threshold' must not be given with a logical mask"),
    list(quote(quarnel(mask, threshold = "auto")), "'threshold' must not be given with a logical mask"),
    list(quote(quarnel(mask, alpha = 0)), "'alpha' must not be given with a logical mask"),
    list(quote(quarnel(mask, beta = 1)), "'beta' must not be given with a logical mask")
  )
  for (case in refused) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
  }
})

# Replaces the automatic threshold for one block of code.
with_auto_threshold <- function(fake, code) {
  ns <- asNamespace("quarnel")
  real <- get("auto_threshold", envir = ns)
  unlockBinding("auto_threshold", ns)
  assign("auto_threshold", fake, envir = ns)
  on.exit({
    assign("auto_threshold", real, envir = ns)
    lockBinding("auto_threshold", ns)
  })
  code
}

test_that("threshold \"auto\" runs the analysis on the image and threshold it chose", {
  m <- two_cracks()
  auto <- quarnel:::auto_threshold(m)
  r <- iface_quiet(quarnel(m, keep.image = TRUE, minSize = 0))
  expect_identical(attr(r, "params")$threshold, auto$threshold)
  expect_identical(attr(r, "image"), auto$image)
  expect_identical(attr(r, "threshold_method"), auto$method)
  again <- iface_quiet(quarnel(attr(r, "image"), threshold = attr(r, "params")$threshold,
                               minSize = 0))
  expect_identical(unclass(again)[1:3], unclass(r)[1:3])

  # a method that changes the image: the search, its weights included, runs on
  # the changed values, and the result keeps them (a method also takes the
  # call's threads and pixel size)
  flattened <- function(image, ...) list(image = image - 30, threshold = 80, method = "test")
  r <- with_auto_threshold(flattened, iface_quiet(quarnel(m, minSize = 0, keep.image = TRUE)))
  expect_identical(attr(r, "image"), m - 30)
  expect_identical(attr(r, "params")$threshold, 80)
  expect_identical(unclass(r)[1:3], native(as.vector(m) - 30, 6L, 80, 0.01, 0.1, 0))
  # the pictures show the photo as it was given, not the flattened copy
  expect_identical(attr(r, "photo"), m)
  expect_identical(quarnel:::shown_image(r), m)
  expect_null(attr(iface_quiet(quarnel(m, threshold = 100, minSize = 0, keep.image = TRUE)),
                   "photo"))
  # the vector form hands the method a matrix of W rows
  shape <- NULL
  seen <- function(image, ...) {
    shape <<- dim(image)
    list(image = image, threshold = 100, method = "test")
  }
  with_auto_threshold(seen, iface_quiet(quarnel(as.vector(m), W = 6)))
  expect_identical(shape, c(6L, 9L))
  # its failure is the analysis's, as a broken result of it is
  broken <- list(function(image, ...) stop("no light"),
                 function(image, ...) list(image = image[-1, ], threshold = 1, method = "test"),
                 function(image, ...) list(image = image, threshold = c(1, 2), method = "test"))
  for (fake in broken) {
    expect_error(with_auto_threshold(fake, quarnel(m, quiet = TRUE)),
                 "the automatic threshold failed", class = "quarnel_analysis_error")
  }
  # NA and NaN still find nothing, and are no request for a threshold
  for (t in list(NA, NaN)) {
    r <- with_auto_threshold(function(image, ...) stop("not to be called"),
                             iface_quiet(quarnel(m, t)))
    expect_length(r$crackclusters, 0)
  }
})

test_that("the census counts the clusters the analysis finds, with its crack test", {
  set.seed(11)
  noisy <- matrix(sample(c(50, 200), 20 * 30, replace = TRUE, prob = c(0.45, 0.55)), 20)
  edge <- c(200, 200, 50, 50, 200, 200, 200, 200, 50)  # W = 3: (3,1) and (1,2) do not touch
  cases <- list(
    two_cracks = list(as.vector(two_cracks()), 6L, 100),
    noisy = list(as.vector(noisy), 20L, 100),
    column_edges = list(edge, 3L, 100),
    float_threshold = list(c(100, 99.99999, 100, 50), 2L, 100 + 1e-6),
    non_finite = list(c(NaN, -Inf, Inf, 50, NA, 10), 2L, 100),
    infinite_threshold = list(c(NaN, -Inf, Inf, 50), 2L, Inf),
    nan_threshold = list(c(1, 2, 3, 4), 2L, NaN),
    no_full_column = list(c(1, 2, 3), 5L, 100)
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    got <- .Call("quarnel_census", case[[1]], case[[2]], case[[3]], PACKAGE = "quarnel")
    found <- native(case[[1]], case[[2]], case[[3]], 0, 0, 0)
    sizes <- as.integer(lengths(found$crackclusters) / 2)
    expect_identical(sort(got$sizes), sort(sizes), info = name)
    expect_identical(got$dark_pixels, as.double(sum(sizes)), info = name)
  }
  bad <- list(
    list(quote(.Call("quarnel_census", 1:4, 2L, 100, PACKAGE = "quarnel")), "'image' must be a double vector"),
    list(quote(.Call("quarnel_census", c(1, 2), 0L, 100, PACKAGE = "quarnel")), "'W' must be a single whole number of at least 1"),
    list(quote(.Call("quarnel_census", c(1, 2), NA_integer_, 100, PACKAGE = "quarnel")), "'W' must be a single whole number of at least 1")
  )
  for (case in bad) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
})

test_that("a threshold that makes most of a picture one crack warns before the search", {
  set.seed(3)
  photo <- matrix(stats::runif(80 * 80, 120, 220), 80)
  photo[40, 5:75] <- 30
  cases <- list(
    unit_scale = list(photo / 255, 100, TRUE),
    inverted = list(255 - photo, 100, TRUE),
    too_high = list(photo, 230, TRUE),
    # more than half crack pixels, in stripes that each stay small
    stripes = list({ s <- photo; s[, c(TRUE, TRUE, FALSE)] <- 50; s }, 100, TRUE),
    # one cluster over a quarter, less than half the pixels
    block = list({ s <- photo; s[1:45, 1:45] <- 50; s }, 100, TRUE),
    ordinary = list(photo, 100, FALSE),
    # a small grid is searched in moments, whatever it holds
    small = list(matrix(10, 60, 60), 100, FALSE)
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    grey <- list(values = as.vector(case[[1]]), W = nrow(case[[1]]), H = ncol(case[[1]]))
    if (case[[3]]) {
      w <- expect_warning(quarnel:::look_at_clusters(grey, case[[2]], Inf),
                          class = "quarnel_runaway_warning")
      expect_match(conditionMessage(w), sprintf("of the %d pixels", length(case[[1]])),
                   info = name)
      expect_match(conditionMessage(w), "0-1 image .* inverted image .* threshold too high",
                   info = name)
    } else {
      expect_no_warning(quarnel:::look_at_clusters(grey, case[[2]], Inf))
    }
  }
  # through quarnel(), with the numbers of the census
  w <- expect_warning(iface_quiet(quarnel(photo / 255, 100, minSize = 0, origin = "bottom")),
                      class = "quarnel_runaway_warning")
  expect_match(conditionMessage(w), "6400 of the 6400 pixels (100 %) are crack pixels at threshold 100",
               fixed = TRUE)
})

test_that("max_cluster stops the call before any search, naming the size and the limit", {
  m <- two_cracks()
  lines <- capture.output(err <- expect_error(quarnel(m, 100, max_cluster = 5),
                                              class = "quarnel_cluster_error"))
  expect_identical(lines, character(0))
  expect_match(conditionMessage(err),
               "a cluster of 6 crack pixels is larger than max_cluster = 5: lower the threshold",
               fixed = TRUE)
  expect_match(conditionMessage(err), "raise max_cluster", fixed = TRUE)
  expect_s3_class(err, "quarnel_analysis_error")
  # at the limit, or with none, the analysis runs
  for (limit in list(6, Inf)) {
    r <- iface_quiet(quarnel(m, 100, minSize = 0, max_cluster = limit))
    expect_length(r$crackclusters, 2)
  }
})

test_that("a BMP path is read in rbmp's orientation and its image is kept", {
  # not symmetric: a crack in the bottom picture row, a dark pixel top left
  grey <- matrix(200L, 5, 7)
  grey[1, 2:6] <- 30L
  grey[5, 1] <- 20L
  path <- tempfile(fileext = ".bmp")
  on.exit(unlink(path))
  write_grey_bmp(path, grey)

  expect_identical(read_bmp(path), grey)
  r <- iface_quiet(quarnel(path, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0))
  expect_identical(attr(r, "image"), grey)
  expect_identical(attr(r, "grid"), c(W = 5L, H = 7L))
  expect_identical(r$crackclusters, list(c(1L, 2L, 1L, 3L, 1L, 4L, 1L, 5L, 1L, 6L), c(5L, 1L)))
  from_matrix <- iface_quiet(quarnel(grey, threshold = 100, alpha = 0.01, beta = 0.1,
                                     minSize = 0))
  expect_identical(unclass(r)[1:3], unclass(from_matrix)[1:3])
  expect_null(attr(iface_quiet(quarnel(path, threshold = 100, alpha = 0, beta = 0, minSize = 0,
                                       keep.image = FALSE)), "image"))
  # a path needs no parameter at all
  auto <- iface_quiet(quarnel(path))
  expect_identical(attr(auto, "params")$threshold, quarnel:::auto_threshold(grey)$threshold)
})

test_that("read_bmp tells a failed read from a real 1 x 1 black image", {
  black <- tempfile(fileext = ".bmp")
  deep <- tempfile(fileext = ".bmp")
  text <- tempfile(fileext = ".bmp")
  on.exit(unlink(c(black, deep, text)))
  write_grey_bmp(black, matrix(0L, 1, 1))
  write_grey_bmp(deep, matrix(0L, 1, 1), fields = list(depth = 32))
  writeLines("not a picture at all, but long enough to have a header of sorts", text)

  expect_identical(read_bmp(black), matrix(0L, 1, 1))
  for (path in c(deep, text, file.path(tempdir(), "no-such-file.bmp")))
    expect_error(read_bmp(path), "cannot read '.*'")
  # the analysis reads paths with read_image(), which takes every BMP kind
  for (path in c(text, file.path(tempdir(), "no-such-file.bmp"))) {
    expect_error(iface_quiet(quarnel(path, threshold = 100, alpha = 0, beta = 0, minSize = 0)),
                 "cannot read '.*'", class = "quarnel_file_error")
  }
  expect_identical(iface_quiet(quarnel(deep, threshold = 100, alpha = 0, beta = 0, minSize = 0))$cracks,
                   c(0, 1, 1, 1, 1, 1))
  expect_error(read_bmp(deep), "24-bits colour depth")
  for (bad in list(c("a", "b"), NA_character_, "", 1)) {
    expect_error(read_bmp(bad), "'file' must be a single, non-empty file path")
  }
})
