# The same picture handed over as a file, as a matrix either way up and as
# the objects other packages make of it gives the same cracks at the same
# places in the picture.

# A grey picture, top row first as it is seen: a rising diagonal, an L and
# a dot, dark on a light ground with a little texture.
seen_picture <- function() {
  m <- matrix(190 + (row(matrix(0, 30, 44)) * 7 + col(matrix(0, 30, 44)) * 3) %% 11, 30, 44)
  for (k in 0:14) m[26 - k, 4 + 2 * k + 0:1] <- 35       # rising to the right
  m[5:20, 36] <- 40                                       # the L's upright
  m[20, 36:42] <- 40                                      # and its foot, at the bottom
  m[3:4, 3:4] <- 45
  m
}

# Where each crack runs in the picture and what it measures, whatever the
# layout: the picture's coordinates and the lengths.
picture_view <- function(x) {
  p <- as.data.frame(crack_paths(x))
  t <- as.data.frame(crack_table(x))
  list(paths = p[c("crack", "step", "px", "py")],
       wkt = crack_paths(x, wkt = TRUE)$wkt,
       table = t[c("crack", "length", "size", "start_y", "end_y", "mean_width",
                   "orientation")])
}

analyse_as <- function(image, ...)
  suppressWarnings(quarnel(image, threshold = 100, minSize = 3, quiet = TRUE, ...))

test_that("a picture gives the same cracks from a file and from every object made of it", {
  skip_if_not_installed("png")
  seen <- seen_picture()
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  rgb <- array(seen / 255, c(dim(seen), 3))
  png::writePNG(rgb, file)
  reference <- analyse_as(file)
  expect_identical(attr(reference, "origin"), "bottom")
  expect_gt(length(reference$crackpaths), 1L)
  bottom <- read_image(file)
  expect_identical(bottom, matrix(as.integer(seen[30:1, ]), 30, 44))
  cases <- list(
    "matrix, bottom row first" = list(bottom, "bottom"),
    "matrix, top row first" = list(seen, "top", origin = "top"),
    "vector with W, top row first" = list(as.vector(seen), "top", origin = "top", W = 30),
    "RGB array on 0-1" = list(png::readPNG(file), "top"),
    "RGB array on 0-255" = list(png::readPNG(file) * 255, "top"),
    "RGBA array on 0-1" = list(array(c(rgb, rep(1, length(seen))), c(dim(seen), 4)), "top"),
    "one-channel array" = list(array(seen, c(dim(seen), 1)), "top"),
    "grey and alpha array" = list(array(c(seen, rep(255, length(seen))), c(dim(seen), 2)), "top"),
    "RGB array given bottom row first" = list(rgb[30:1, , ], "bottom", origin = "bottom"),
    "nativeRaster" = list(png::readPNG(file, native = TRUE), "top"),
    "as.raster()" = list(grDevices::as.raster(rgb), "top")
  )
  # the packages of the objects load slowly under valgrind, and their code is
  # not the package's
  others <- Sys.getenv("QUARNEL_CHECKER") != "valgrind"
  if (others && requireNamespace("magick", quietly = TRUE))
    cases[["magick image"]] <- list(magick::image_read(file), "top")
  if (others && requireNamespace("terra", quietly = TRUE)) {
    cases[["terra SpatRaster"]] <- list(terra::rast(seen), "top")
    two <- c(terra::rast(seen * 0 + 255), terra::rast(seen))
    names(two) <- c("blank", "grey")
    cases[["terra SpatRaster, a named layer"]] <- list(two[["grey"]], "top")
  }
  if (others && requireNamespace("raster", quietly = TRUE))
    cases[["raster RasterLayer"]] <- list(raster::raster(seen), "top")
  expected <- picture_view(reference)
  labels <- crack_labels(reference)
  for (name in names(cases)) {
    case <- cases[[name]]
    x <- do.call(analyse_as, c(list(case[[1L]]), case[-(1:2)]))
    expect_identical(attr(x, "origin"), case[[2L]], label = name)
    expect_identical(picture_view(x), expected, label = name)
    # the labels and the rows of the tables are those of the image as given
    flipped <- case[[2L]] == "top"
    expect_identical(crack_labels(x), if (flipped) labels[30:1, ] else labels, label = name)
    rows <- crack_table(x)$start_x
    expect_identical(rows, if (flipped) 31L - crack_table(reference)$start_x
                           else crack_table(reference)$start_x, label = name)
    expect_identical(crack_paths(x)$x, if (flipped) 31 - crack_paths(reference)$x
                                       else crack_paths(reference)$x, label = name)
  }
  # the L's foot lies at its lower end in the picture, and the diagonal rises
  view <- expected$table
  expect_true(any(abs(view$orientation - 26.57) < 3))
  # the automatic threshold reads the same picture either way up
  a_top <- auto_threshold(seen, origin = "top")
  a_bottom <- auto_threshold(bottom)
  expect_identical(a_top$threshold, a_bottom$threshold)
  expect_identical(a_top$image, a_bottom$image[30:1, ])
  expect_identical(auto_threshold(png::readPNG(file))$image, a_top$image)
})

test_that("a JPEG file and the array jpeg reads of it give the same cracks", {
  skip_if_not_installed("jpeg")
  file <- tempfile(fileext = ".jpg")
  on.exit(unlink(file))
  jpeg::writeJPEG(array(seen_picture() / 255, c(30, 44, 3)), file, quality = 1)
  expect_identical(picture_view(analyse_as(jpeg::readJPEG(file))),
                   picture_view(analyse_as(file)))
})

test_that("image objects that cannot be read here are refused with the conversion that works", {
  cases <- list(
    list(structure(array(0, c(4, 3, 1, 1)), class = c("cimg", "imager_array", "numeric")),
         "\"cimg\".*t\\(as.array\\(grayscale\\(image\\)\\)\\[, , 1, 1\\]\\) \\* 255, origin = \"top\""),
    list(structure(array(0, c(4, 3)), class = "Image"),
         "\"Image\".*t\\(imageData\\(channel\\(image, \"gray\"\\)\\)\\) \\* 255"),
    list(structure(list(1), class = "pixmapGrey"),
         "\"pixmapGrey\".*quarnel\\(as.matrix\\(image\\), origin = \"top\"\\)"),
    list(array(0, c(3, 3, 5)), "1 to 4 channels"),
    list(matrix(200, 3, 3), "'origin' must be \"bottom\".*or \"top\"", origin = "up")
  )
  for (case in cases)
    expect_error(do.call(quarnel, c(list(case[[1L]], threshold = 100), case[-(1:2)])),
                 case[[2L]], label = case[[2L]])
  skip_if_not_installed("png")
  file <- tempfile(fileext = ".png")
  on.exit(unlink(file))
  png::writePNG(seen_picture() / 255, file)
  expect_error(quarnel(file, threshold = 100, origin = "top"),
               "'origin' must be \"bottom\" or left out for an image file")
  expect_error(quarnel(png::readPNG(file, native = TRUE), threshold = 100, origin = "bottom"),
               "'origin' must be \"top\" or left out for an object of class \"nativeRaster\"")
})

test_that("a plain matrix on 0-1 is warned about once a session", {
  session <- get("quarnel_session", envir = asNamespace("quarnel"))
  old <- session$warned_unit_scale
  on.exit(session$warned_unit_scale <- old)
  session$warned_unit_scale <- NULL
  m <- seen_picture() / 255
  expect_warning(quarnel(m, threshold = 0.4, quiet = TRUE),
                 "origin = \"top\"\\) .*once per session|image \\* 255, origin = \"top\"")
  expect_no_warning(quarnel(m, threshold = 0.4, quiet = TRUE))
  session$warned_unit_scale <- NULL
  # said to who names the layout, or gives no 0-1 image, it is not
  expect_no_warning(quarnel(m, threshold = 0.4, quiet = TRUE, origin = "top"))
  expect_no_warning(quarnel(m * 255, threshold = 100, quiet = TRUE))
  expect_no_warning(quarnel(m > 0.5, quiet = TRUE))
})

test_that("the plot shows the picture the right way up from either layout", {
  seen <- seen_picture()
  top <- analyse_as(seen, origin = "top", keep.image = TRUE)
  bottom <- analyse_as(seen[30:1, ], keep.image = TRUE)
  drawn_top <- record_drawing(plot(top))
  drawn_bottom <- record_drawing(plot(bottom))
  expect_identical(drawn(drawn_top, "image"), drawn(drawn_bottom, "image"))
  expect_identical(drawn(drawn_top, "lines"), drawn(drawn_bottom, "lines"))
  # an image given to plot() is in the layout of the analysed one
  expect_identical(drawn(record_drawing(plot(top, image = seen)), "image"),
                   drawn(drawn_bottom, "image"))
})
