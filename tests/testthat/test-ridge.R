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

test_that("with a pixel size the detector's sizes follow it, not the pixel count", {
  # the same scene at half, once and twice the resolution: the pixel is half,
  # once and twice as small
  zooms <- if (identical(Sys.getenv("QUARNEL_CHECKER"), "valgrind")) c(0.5, 1) else c(0.5, 1, 2)
  got <- lapply(zooms, function(zoom) {
    r <- quarnel(zoomed_photo(zoom), quiet = TRUE, pixel_size = 1 / zoom)
    t <- as.data.frame(r)
    d <- attr(r, "detector")
    c(cracks = sum(t$length / zoom > 10), length = sum(t$length) / zoom,
      scale = d$scale, pixel_size = d$pixel_size, straight = d$straight / d$scale)
  })
  for (i in seq_along(zooms)) {
    expect_equal(got[[i]][["cracks"]], 2, info = zooms[i])
    expect_equal(got[[i]][["scale"]], zooms[i], info = zooms[i])
    expect_equal(got[[i]][["pixel_size"]], 1 / zooms[i])
    expect_equal(got[[i]][["straight"]], got[[1]][["straight"]])
    expect_equal(got[[i]][["length"]], got[[2]][["length"]], tolerance = 0.05)
  }
  for (bad in list(0, -1, NA, "1", c(1, 2)))
    expect_error(quarnel(zoomed_photo(0.5), quiet = TRUE, pixel_size = bad), "pixel_size")
  expect_error(auto_threshold(zoomed_photo(0.5), pixel_size = 0), "pixel_size")
})

test_that("the detector gives the same result on one thread and on several", {
  img <- zoomed_photo(0.5)
  one <- auto_threshold(img, threads = 1L)
  three <- auto_threshold(img, threads = 3L)
  expect_identical(three, one)
  expect_identical(unclass(quarnel(img, quiet = TRUE, threads = 2L))[1:3],
                   unclass(quarnel(img, quiet = TRUE, threads = 1L))[1:3])
})

# A wall: joints 3 px wide every 30 rows (the courses) and, between two
# courses, every 60 columns (the perpends, offset by half a brick from one
# course to the next), and one meandering crack across it.
wall_photo <- function() {
  with_seed(3, {
    rows <- 240; cols <- 300
    x <- row(matrix(0, rows, cols)); y <- col(matrix(0, rows, cols))
    offset <- ifelse((x %/% 30) %% 2 == 0, 0, 30)
    joint <- (x %% 30) < 3 | ((y + offset) %% 60) < 3
    centre <- 105 + cumsum(stats::rnorm(cols, sd = 0.7))
    crack <- abs(x - rep(centre, each = rows)) <= 1 & y > 30 & y < 270
    img <- matrix(150 + stats::rnorm(rows * cols, sd = 4), rows)
    img[joint] <- img[joint] * 0.7
    img[crack] <- img[crack] * 0.6
    list(image = round(img), crack = crack, joint = joint & !crack)
  })
}

test_that("a wall's joints are no cracks, the crack across them is", {
  w <- wall_photo()
  a <- auto_threshold(w$image)
  kept <- a$image < a$threshold
  expect_gt(a$detector$joint_lines, 3)
  # (all of them without the test of joints)
  expect_lt(sum(kept & w$joint) / sum(w$joint), 0.1)
  expect_gt(sum(kept & w$crack) / sum(w$crack), 0.7)
  # a single straight dark line is kept: no family of joints
  img <- w$image
  img[w$joint] <- round(150 + stats::rnorm(sum(w$joint), sd = 4))
  img[60, ] <- 90
  b <- auto_threshold(img)
  expect_identical(b$detector$joint_lines, 0L)
  expect_true(all((b$image < b$threshold)[60, 20:280]))
})

test_that("the straight runs of a mask have their lengths and directions", {
  m <- matrix(FALSE, 30, 40)
  m[10, 5:34] <- TRUE                      # along the rows' index: 30 px
  m[cbind(1:20 + 5, 1:20 + 15)] <- TRUE    # a diagonal
  r <- .Call("quarnel_straight_runs", m, 30L, 8L, 1L, 0, PACKAGE = "quarnel")
  run <- matrix(r$run, 30); dir <- matrix(r$dir, 30)
  expect_true(all(run[!m] == 0))
  expect_equal(run[10, 6], 30)
  expect_identical(dir[10, 6], 5L)          # angle pi / 2: along y
  expect_equal(run[6, 16], 20 * sqrt(2))
  expect_identical(dir[6, 16], 3L)          # angle pi / 4
  expect_identical(.Call("quarnel_straight_runs", m, 30L, 8L, 3L, 0, PACKAGE = "quarnel"), r)
  # with a shortest run, the shorter ones leave their pixels at 0 and the
  # longer ones are as before, on every thread count
  for (threads in 1:2) {
    long <- .Call("quarnel_straight_runs", m, 30L, 8L, threads, 25, PACKAGE = "quarnel")
    on <- r$run >= 25
    expect_identical(long$run, ifelse(on, r$run, 0))
    expect_identical(long$dir, ifelse(on, r$dir, 1L))
  }
  bad <- list(list(1:4, 2L, 8L, 1L, 0, "logical"), list(m, 7L, 8L, 1L, 0, "multiple"),
              list(m, 30L, 0L, 1L, 0, "n_dir"), list(m, 30L, 8L, 0L, 0, "threads"),
              list(m, 30L, 8L, 1L, -1, "min_run"), list(m, 30L, 8L, 1L, NA_real_, "min_run"))
  for (b in bad)
    expect_error(.Call("quarnel_straight_runs", b[[1]], b[[2]], b[[3]], b[[4]], b[[5]],
                       PACKAGE = "quarnel"), b[[6]])
})
