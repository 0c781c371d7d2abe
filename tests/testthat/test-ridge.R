# The default detector (R/ridge.R): its record, the evidence picture, sizes
# that follow the image, and the calls that must not fail.
test_that("a default call on a photo with a black patch finds the crack", {
  m <- with_seed(1, {
    m <- matrix(40 + round(stats::rnorm(120 * 120, 0, 3)), 120, 120)
    m[50:70, ] <- 220 + round(stats::rnorm(21 * 120, 0, 3))
    m
  })
  m[60, 10:110] <- 0
  for (patch in c(0, 1)) {
    img <- m
    img[5:25, 5:25] <- patch
    r <- quarnel(img, quiet = TRUE, keep.image = TRUE)
    t <- as.data.frame(r)
    expect_equal(nrow(t), 1L, info = patch)
    expect_true(all(c(t$start_x, t$end_x) %in% 59:61), info = patch)
    expect_gt(t$length, 95)
    expect_gte(min(attr(r, "image"), na.rm = TRUE), 0)
  }
})

test_that("the grey cut's flattening keeps a black patch non-negative", {
  img <- matrix(40, 60, 60)
  img[5:25, 5:25] <- 0
  img[40, 5:55] <- 10
  a <- quarnel:::grey_cut_threshold(img)
  expect_gte(min(a$image), 0)
  expect_true(is.finite(a$threshold))
})

test_that("negative grey values are refused before any flattening, saying to shift them", {
  img <- matrix(c(-5, 10, 20, 30), 20, 20)
  expect_error(quarnel(img, quiet = TRUE), "non-negative.*shift it", class = "error")
  # with a threshold of its own the analysis runs on them as before
  expect_s3_class(quarnel(img, threshold = 0, alpha = 0, beta = 0, quiet = TRUE), "quarnel")
})

# A drawn photo at a given zoom: the same two cracks (a straight one and a
# bent one, 2 px wide at zoom 1) on grain, drawn at zoom times the size of
# 320 x 400, the size from which the detector's scales grow.
zoomed_photo <- function(zoom, rows = round(320 * zoom), cols = round(400 * zoom)) {
  x <- row(matrix(0, rows, cols)) / zoom
  y <- col(matrix(0, rows, cols)) / zoom
  grain <- with_seed(7, matrix(stats::rnorm(rows * cols, sd = 6), rows))
  straight <- abs(x - 60 - 0.2 * y) <= 1 & y > 20 & y < 380
  bent <- abs(y - 250 - 20 * sin(x / 20)) <= 1 & x > 160 & x < 300
  img <- 160 + grain
  img[straight | bent] <- img[straight | bent] - 45
  round(img)
}

test_that("a drawn photo at half, once and twice the size gives the same cracks", {
  # twice the size is half a megapixel: too slow under valgrind
  zooms <- if (identical(Sys.getenv("QUARNEL_CHECKER"), "valgrind")) c(0.5, 1) else c(0.5, 1, 2)
  got <- lapply(zooms, function(zoom) {
    r <- quarnel(zoomed_photo(zoom), quiet = TRUE)
    t <- as.data.frame(r)
    c(cracks = sum(t$length / zoom > 10), length = sum(t$length) / zoom,
      scale = attr(r, "detector")$scale)
  })
  expect_equal(got[[1]][["cracks"]], 2)
  for (g in got) expect_equal(g[["cracks"]], got[[2]][["cracks"]])
  for (g in got) expect_equal(g[["length"]], got[[2]][["length"]], tolerance = 0.05)
  # the detector's sizes follow the image
  if (length(got) == 3L) expect_equal(got[[3]][["scale"]] / got[[2]][["scale"]], 2)
})

test_that("the detector's record says what it did and the evidence reruns the result", {
  r <- quarnel(zoomed_photo(0.5), quiet = TRUE, keep.image = TRUE)
  d <- attr(r, "detector")
  expect_identical(d$method, "ridge")
  for (name in c("scale", "sigmas", "min_length", "low", "high"))
    expect_true(is.numeric(d[[name]]) && all(d[[name]] > 0), info = name)
  expect_identical(attr(r, "threshold_method"), d$summary)
  expect_length(attr(r, "threshold_method"), 1L)
  again <- quarnel(attr(r, "image"), threshold = attr(r, "params")$threshold, quiet = TRUE)
  expect_identical(unclass(again)[1:3], unclass(r)[1:3])
  # the evidence is drawn beside the photo
  path <- tempfile(fileext = ".pdf")
  grDevices::pdf(path)
  on.exit({ grDevices::dev.off(); unlink(path) })
  expect_invisible(plot(r, what = "evidence"))
  expect_error(plot(quarnel(zoomed_photo(0.5), threshold = 120, quiet = TRUE),
                    what = "evidence"), "evidence")
})

test_that("the ridge entry checks its arguments and finds a dark line", {
  m <- matrix(200, 40, 50)
  m[, 25] <- 100
  r <- .Call("quarnel_ridge", m, 40L, c(1, 2), c(0.5, 1), 1L, NULL, PACKAGE = "quarnel")
  resp <- matrix(r$response, 40)
  expect_equal(which.max(resp[20, ]), 25L)
  expect_true(all(r$scale %in% 1:2))
  two <- .Call("quarnel_ridge", m, 40L, c(1, 2), c(0.5, 1), 2L, NULL, PACKAGE = "quarnel")
  expect_identical(two, r)
  bad <- list(list(1:4, 2L, 1, c(0, 0), 1L, "double"),
              list(as.double(1:4), 2L, -1, c(0, 0), 1L, "sigmas"),
              list(as.double(1:4), 2L, 1, 0, 1L, "edge"),
              list(as.double(1:4), 3L, 1, c(0, 0), 1L, "multiple"),
              list(c(1, NA, 3, 4), 2L, 1, c(0, 0), 1L, "finite"))
  for (b in bad)
    expect_error(.Call("quarnel_ridge", b[[1]], b[[2]], b[[3]], b[[4]], b[[5]], NULL,
                       PACKAGE = "quarnel"), b[[6]])
  for (log in list(1, c(1, 0), c(NA, 1), "a"))
    expect_error(.Call("quarnel_ridge", as.double(1:4), 2L, 1, c(0, 0), 1L, log,
                       PACKAGE = "quarnel"), "'log' must be NULL or two finite numbers")
})

test_that("the ridge entry's logarithms are those of R, on integers and doubles alike", {
  # a wide range of integers passes the table of logarithms by
  cases <- list(photo = c(0L, 255L), wide = c(0L, 200000L))
  for (name in names(cases)) {
    m <- with_seed(3, matrix(sample(cases[[name]][1]:cases[[name]][2], 30 * 40, TRUE), 30, 40))
    m[c(5, 77, 300)] <- NA
    level <- 120
    add <- level * 0.02
    filled <- m
    filled[is.na(filled)] <- level
    want <- .Call("quarnel_ridge", log(filled + add), 30L, c(1, 2), c(0.5, 1), 1L, NULL,
                  PACKAGE = "quarnel")
    for (values in list(m, as.double(m), replace(as.double(m), c(5, 77), c(Inf, NaN)))) {
      got <- .Call("quarnel_ridge", values, 30L, c(1, 2), c(0.5, 1), 2L, c(level, add),
                   PACKAGE = "quarnel")
      expect_identical(got, want, label = paste(name, typeof(values)))
    }
  }
})

test_that("a photo's integers and their doubles give the same detection, missing values too", {
  # the detector reads an integer photo where it lies; its doubles, and the
  # same with missing and infinite values, must come out bit for bit alike
  photo <- zoomed_photo(0.5)
  storage.mode(photo) <- "integer"
  holes <- photo
  holes[c(7, 900, 2001:2010)] <- NA
  doubles <- function(m) {
    storage.mode(m) <- "double"
    m
  }
  cases <- list(plain = list(photo, doubles(photo)),
                missing = list(holes, doubles(holes), replace(doubles(holes), 7, Inf)))
  for (name in names(cases)) {
    runs <- lapply(cases[[name]], function(m) auto_threshold(m, threads = 2))
    for (r in runs[-1]) expect_identical(r, runs[[1]], label = name)
  }
  r <- lapply(list(photo, doubles(photo)), function(m) quarnel(m, quiet = TRUE))
  expect_identical(unclass(r[[1]])[1:3], unclass(r[[2]])[1:3])
  for (a in c("image", "detector", "params", "census"))
    expect_identical(attr(r[[1]], a), attr(r[[2]], a), label = a)
  # the photo is kept as it was given
  expect_identical(attr(r[[1]], "photo"), photo)
})
