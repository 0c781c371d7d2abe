# The trained detector on small drawn photos: a surface of grain with a
# dark line (the crack, drawn in the mask) and a dark round stain (not
# drawn), in varied places and directions.

drawn_photo <- function(seed, n = 64) {
  set.seed(seed)
  m <- matrix(150 + stats::rnorm(n * n, 0, 6), n, n)
  mask <- matrix(FALSE, n, n)
  angle <- stats::runif(1, 0, pi)
  centre <- stats::runif(2, 0.35 * n, 0.65 * n)
  for (t in seq(-0.45 * n, 0.45 * n, by = 0.25)) {
    x <- round(centre[1] + t * cos(angle))
    y <- round(centre[2] + t * sin(angle))
    if (x >= 1 && x <= n && y >= 1 && y <= n) mask[x, y] <- TRUE
  }
  m[mask] <- 80 + stats::rnorm(sum(mask), 0, 6)
  # a stain in a corner the line keeps away from
  corner <- if (stats::runif(1) < 0.5) c(10, 10) else c(n - 10, 10)
  stain <- outer(seq_len(n), seq_len(n), function(x, y)
    (x - corner[1])^2 + (y - corner[2])^2 <= 36) & !mask
  m[stain] <- 95 + stats::rnorm(sum(stain), 0, 6)
  list(image = m, mask = mask, stain = stain)
}

small_detector <- function(seeds, ...) {
  photos <- lapply(seeds, drawn_photo)
  train_detector(lapply(photos, `[[`, "image"), lapply(photos, `[[`, "mask"), trees = 10L,
                 pixels = 3000L, max_depth = 8L, threads = 1L, quiet = TRUE, ...)
}

test_that("a detector trained on drawn cracks finds one in a new photo, and not the stain", {
  skip_if_not_installed("ranger")
  # six forests and the folds' judging: a minute under valgrind, whose
  # native paths the smaller detectors below walk as well
  skip_if(identical(Sys.getenv("QUARNEL_CHECKER"), "valgrind"), "slow under valgrind")
  detector <- small_detector(1:5)
  expect_s3_class(detector, "quarnel_detector")
  expect_match(detector$cut_method, "photo folds")
  expect_true(detector$cv_f1 > 0.5)

  new <- drawn_photo(42)
  evidence <- predict(detector, new$image, threads = 1L)
  expect_identical(dim(evidence), dim(new$image))
  expect_true(all(evidence >= 0 & evidence <= 255))
  x <- quarnel(new$image, threshold = detector, quiet = TRUE, keep.image = TRUE, threads = 1L)
  found <- matrix(FALSE, nrow(new$image), ncol(new$image))
  for (cl in x$crackclusters) found[matrix(cl, ncol = 2L, byrow = TRUE)] <- TRUE
  expect_gt(mean(found[new$mask]), 0.7)
  expect_lt(mean(found[new$stain]), 0.05)

  # what the result records, and the rerun from its own image and threshold
  expect_identical(attr(x, "detector")$method, "trained")
  expect_equal(attr(x, "params")$threshold, detector$threshold)
  again <- quarnel(attr(x, "image"), threshold = attr(x, "params")$threshold, quiet = TRUE,
                   threads = 1L)
  expect_identical(unclass(again)[names(again)], unclass(x)[names(x)])
  expect_identical(attr(x, "photo"), new$image)
})

test_that("training is reproducible, and few photos take the out-of-bag cut", {
  skip_if_not_installed("ranger")
  a <- small_detector(1:2)
  b <- small_detector(1:2)
  expect_identical(a$forest, b$forest)
  expect_identical(a$cut, b$cut)
  expect_match(a$cut_method, "out-of-bag")
  expect_true(is.na(a$cv_f1))
  expect_output(print(a), "trained on 2 photos")
  expect_output(print(a), "not measured")
})

test_that("a detector survives saveRDS() and readRDS() and predicts the same", {
  skip_if_not_installed("ranger")
  detector <- small_detector(1:2)
  file <- tempfile(fileext = ".rds")
  on.exit(unlink(file))
  saveRDS(detector, file)
  back <- readRDS(file)
  photo <- drawn_photo(7)$image
  expect_identical(predict(back, photo, threads = 1L), predict(detector, photo, threads = 1L))
  expect_identical(predict(back, photo, type = "probability", threads = 2L),
                   predict(detector, photo, type = "probability", threads = 1L))
  # nothing in it lives outside R: no external pointer, no environment
  kinds <- rapply(unclass(back), typeof, how = "unlist")
  expect_false(any(kinds %in% c("externalptr", "environment", "closure")))
})

test_that("a large photo is judged in strips exactly as in one piece", {
  skip_if_not_installed("ranger")
  detector <- small_detector(1:2)
  photo <- drawn_photo(9, n = 96)$image
  whole <- quarnel:::crack_probability(detector$forest, photo, 1L)
  strips <- quarnel:::crack_probability(detector$forest, photo, 1L, strip_pixels = 96 * 20)
  expect_identical(strips, whole)
})

test_that("masks of the wrong size, layout or kind are refused", {
  skip_if_not_installed("ranger")
  p <- drawn_photo(1)
  wide <- matrix(150, 40, 60)
  cases <- list(
    list(images = list(p$image), masks = list(p$mask[-1, ]), error = "layout of its photo"),
    list(images = list(wide), masks = list(t(wide > 0)), error = "transposed"),
    list(images = list(p$image), masks = list(+p$mask), error = "logical matrix"),
    list(images = list(p$image, p$image), masks = list(p$mask), error = "one mask per image"),
    list(images = list(p$image), masks = list(matrix(FALSE, 64, 64)),
         error = "both crack and surface"),
    list(images = list(p$mask), masks = list(p$mask), error = "numeric matrix"))
  for (case in cases)
    expect_error(train_detector(case$images, case$masks, trees = 2L, quiet = TRUE,
                                threads = 1L), case$error)
  expect_error(quarnel(p$image, threshold = structure(list(), class = "quarnel_detector")),
               "made by train_detector")
})

test_that("quarnel_files() analyses files with a detector", {
  skip_if_not_installed("ranger")
  detector <- small_detector(1:2)
  dir <- tempfile()
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  files <- file.path(dir, c("a.bmp", "b.bmp"))
  for (i in 1:2) {
    grey <- drawn_photo(20 + i)$image
    grey[] <- round(pmin(255, pmax(0, grey)))
    write_grey_bmp(files[i], grey)
  }
  out <- quarnel_files(files, threshold = detector, threads = 1L)
  report <- attr(out, "files")
  expect_identical(report$status, c("ok", "ok"))
  expect_equal(report$threshold, rep(detector$threshold, 2))
  one <- quarnel(files[1], threshold = detector, quiet = TRUE, threads = 1L)
  expect_identical(sum(out$file == files[1]), length(one$crackpaths))
})
