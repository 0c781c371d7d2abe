run_on <- function(a, minSize = 20)
  iface_quiet(quarnel(a$image, threshold = a$threshold, alpha = 0.01, beta = 0.1,
                      minSize = minSize))

test_that("the automatic threshold finds the crack of a photo with uneven light and a stain", {
  for (seed in 1:3) {
    p <- photo_fixture(seed)
    a <- auto_threshold(p$image)
    expect_type(a$image, "double")
    expect_identical(dim(a$image), dim(p$image))
    found <- cluster_mask(run_on(a), dim(p$image))
    expect_gt(photo_f1(found, p$mask), 0.85)
    # the 3 % quantile of the unflattened image takes the dark corners and the stain
    q <- list(image = p$image, threshold = stats::quantile(p$image, 0.03, names = FALSE))
    expect_gt(photo_f1(found, p$mask), photo_f1(cluster_mask(run_on(q), dim(p$image)), p$mask) + 0.1)
  }
})

test_that("the hard edge of a shadow is not taken for a crack", {
  p <- photo_fixture(10)
  # a shadow over the right part, its edge slanting, one pixel soft
  edge <- 0.55 * ncol(p$image) + 0.3 * (row(p$image) - nrow(p$image) / 2)
  shaded <- round(p$image * (1 - 0.45 * stats::plogis((col(p$image) - edge) / 1)))
  found <- cluster_mask(run_on(auto_threshold(shaded)), dim(shaded))
  near_edge <- abs(col(shaded) - edge) <= 3 & !p$mask
  expect_lt(sum(found & near_edge), 10)
  expect_gt(photo_f1(found, p$mask), 0.85)
})

test_that("the background's closing is the maximum, then the minimum, over a square", {
  brute <- function(m, k) {
    h <- k %/% 2
    over <- function(m, f) {
      out <- m
      for (i in seq_len(nrow(m))) for (j in seq_len(ncol(m)))
        out[i, j] <- f(m[max(1, i - h):min(nrow(m), i + h), max(1, j - h):min(ncol(m), j + h)])
      out
    }
    over(over(m, max), min)
  }
  cases <- list(c(9, 13, 3), c(9, 13, 5), c(7, 20, 9), c(1, 12, 3), c(12, 1, 5), c(6, 6, 31),
                c(5, 8, 1))
  for (case in cases) {
    m <- with_seed(case[1] * case[2], matrix(stats::rnorm(case[1] * case[2]), case[1]))
    got <- .Call("quarnel_closing", as.double(m), as.integer(case[1]), as.integer(case[3]),
                 PACKAGE = "quarnel")
    expect_identical(matrix(got, case[1]), brute(m, case[3]), info = paste(case, collapse = " x "))
  }
  expect_error(.Call("quarnel_closing", 1:4, 2L, 3L, PACKAGE = "quarnel"), "double")
  expect_error(.Call("quarnel_closing", as.double(1:4), 2L, 4L, PACKAGE = "quarnel"), "odd")
})

test_that("the threshold's and the detector's native helpers refuse a bad argument in the analysis's words", {
  closing <- function(v = as.double(1:4), W = 2L, k = 3L)
    .Call("quarnel_closing", v, W, k, PACKAGE = "quarnel")
  components <- function(mask = c(TRUE, FALSE, TRUE, TRUE), W = 2L)
    .Call("quarnel_components", mask, W, PACKAGE = "quarnel")
  features <- function(v = as.double(1:4), W = 2L, threads = 1L)
    .Call("quarnel_features", v, W, threads, PACKAGE = "quarnel")
  cases <- list(
    list(quote(closing(v = 1:4)), "'values' must be a double vector, not of type 'integer'"),
    list(quote(closing(W = 0L)), "'W' must be a single whole number of at least 1"),
    list(quote(closing(W = NA)), "'W' must be a single whole number of at least 1"),
    list(quote(closing(W = 3L)), "the length of 'values' must be a multiple of 'W'"),
    list(quote(closing(k = 4L)), "'k' must be a single odd whole number of at least 1"),
    list(quote(closing(k = -1L)), "'k' must be a single odd whole number of at least 1"),
    list(quote(components(mask = c(1, 0))), "'mask' must be a logical or integer vector"),
    list(quote(components(W = 0L)), "'W' must be a single whole number of at least 1"),
    list(quote(components(W = 3L)), "the length of 'mask' must be a multiple of 'W'"),
    list(quote(features(v = 1:4)), "'values' must be a double vector, not of type 'integer'"),
    list(quote(features(W = 3L)), "the length of 'values' must be a multiple of 'W'"),
    list(quote(features(threads = 0L)), "'threads' must be a single whole number of at least 1")
  )
  for (case in cases)
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
})

test_that("the returned image and threshold reproduce the analysis exactly", {
  p <- photo_fixture(4)
  a <- auto_threshold(p$image)
  first <- run_on(a, minSize = 0)
  # every pixel below the threshold belongs to a kept cluster: no other
  # dark pixel is left for the analysis to find
  expect_identical(cluster_mask(first, dim(p$image)), a$image < a$threshold)
  expect_identical(run_on(a, minSize = 0), first)
  expect_identical(auto_threshold(p$image), a)
})

test_that("a stain as dark as the crack is not reported, the crack is", {
  img <- matrix(150, 80, 80) + with_seed(5, matrix(stats::rnorm(6400, sd = 4), 80))
  img[40, 5:75] <- 90                                        # a line one pixel wide
  img[(row(img) - 20)^2 + (col(img) - 20)^2 <= 49] <- 90     # a disc of radius 7
  found <- cluster_mask(run_on(auto_threshold(img)), dim(img))
  expect_true(all(found[40, 5:75]))
  expect_false(any(found[10:30, 10:30]))
})

test_that("a faint line is a crack only when a clearly dark pixel is on it", {
  img <- matrix(150, 80, 80) + with_seed(9, matrix(stats::rnorm(6400, sd = 4), 80))
  img[20, 5:75] <- 141        # about 2 MADs darker: a candidate everywhere, strong nowhere
  img[60, 5:75] <- 141
  img[60, 40] <- 100          # the same line with one pixel far darker
  found <- cluster_mask(run_on(auto_threshold(img)), dim(img))
  expect_false(any(found[20, ]))
  expect_true(all(found[60, 5:75]))
})

test_that("the scale of the grey values does not change which pixels are cracks", {
  p <- photo_fixture(6)
  base <- auto_threshold(p$image)
  crack <- base$image < base$threshold
  for (factor in c(1 / 255, 257, 1e-3)) {
    a <- auto_threshold(p$image * factor)
    expect_equal(a$threshold, base$threshold * factor, tolerance = 1e-9)
    expect_identical(a$image < a$threshold, crack)
  }
  # integer 16-bit grey values
  a16 <- auto_threshold(matrix(as.integer(p$image * 257), nrow(p$image)))
  expect_identical(a16$image < a16$threshold, crack)
})

test_that("images without a usable crack give a threshold that selects nothing", {
  cases <- list(
    constant = matrix(7, 30, 40),
    constant_int = matrix(200L, 5, 5),
    single = matrix(3, 1, 1),
    all_na = matrix(NA_real_, 4, 4),
    # the flattening's difference overflows: those pixels count as missing
    near_double_range = matrix(c(-1e308, 1e308), 10, 10),
    flat_noise = 100 + with_seed(7, matrix(stats::rnorm(10000, sd = 3), 100))
  )
  for (name in names(cases)) {
    a <- auto_threshold(cases[[name]])
    expect_identical(dim(a$image), dim(cases[[name]]), info = name)
    expect_true(is.character(a$method) && length(a$method) == 1L, info = name)
    expect_length(run_on(a)$crackclusters, 0L)
  }
})

test_that("missing and infinite values are never crack pixels and do not move the threshold", {
  p <- photo_fixture(8)
  base <- auto_threshold(p$image)
  holed <- p$image
  holes <- cbind(c(1, 10, 75, 150), c(1, 190, 100, 200))
  holed[holes] <- c(NA, NaN, -Inf, Inf)
  a <- auto_threshold(holed)
  expect_true(all(is.na(a$image[holes])))
  expect_equal(a$threshold, base$threshold, tolerance = 0.01)
  found <- cluster_mask(run_on(a), dim(p$image))
  expect_false(any(found[holes]))
  expect_gt(photo_f1(found, p$mask), 0.85)
})

test_that("tiny images and bare vectors are handled", {
  for (img in list(matrix(c(10, 200, 200, 200, 200, 200), 2), c(5, 100, 100, 100),
                   matrix(c(1:7, 0), 1))) {
    a <- auto_threshold(img)
    expect_true(is.matrix(a$image))
    expect_equal(length(a$image), length(img))
    expect_true(is.finite(a$threshold))
  }
})

test_that("what is not a numeric matrix or vector is refused, naming the argument", {
  for (bad in list("a", data.frame(a = 1:3), array(1, c(2, 2, 3)), list(1, 2), TRUE))
    expect_error(auto_threshold(bad), "'image' must be a numeric matrix")
})

test_that("the bundled road photo's cracks are found with every default", {
  r <- quarnel(system.file("extdata", "road.bmp", package = "quarnel"), quiet = TRUE)
  t <- as.data.frame(r)
  expect_gt(max(t$length), 300)                       # the long branching crack, end to end
  expect_lt(sum(t$size), 0.05 * 300 * 400)            # and no sea of grain with it
  expect_identical(attr(r, "params")$threshold, auto_threshold(read_bmp(
    system.file("extdata", "road.bmp", package = "quarnel")))$threshold)
})
