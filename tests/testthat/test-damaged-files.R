# PNG, JPEG and TIFF files that are cut, damaged or declare a bomb's size
# are refused as file errors before their decoder allocates the image.

damage_file <- function(bytes, ext) {
  path <- tempfile("damaged", fileext = ext)
  writeBin(bytes, path)
  path
}
refusal <- function(path, ...) {
  tryCatch({ read_image(path, ...); NULL }, quarnel_file_error = function(e) conditionMessage(e))
}
written <- function(write, ext, pic) {
  path <- tempfile(fileext = ext)
  write(pic, path)
  readBin(path, "raw", file.size(path))
}
# a picture with detail, so that a JPEG of it has a scan worth cutting
set.seed(17)
detail <- matrix(stats::runif(60 * 80), 60, 80)
be16 <- function(v) as.raw(c(v %/% 256, v %% 256))

test_that("a header that declares more pixels than the limit is refused before decoding", {
  skip_if_not_installed("png")
  skip_if_not_installed("jpeg")
  skip_if_not_installed("tiff")
  jpg <- written(jpeg::writeJPEG, ".jpg", detail)
  sof <- grepRaw(as.raw(c(0xFF, 0xC0)), jpg)
  jpg[sof + 5:8] <- c(be16(65500), be16(65500))
  bomb_png <- png_with_chunks(list(png_ihdr(1e5, 1e5, 16, 6),
                                   png_chunk("IDAT", as.raw(c(0x78, 0x9C, 3, 0, 0, 0, 0, 1))),
                                   png_chunk("IEND", raw(0))))
  cases <- list(
    list(bytes = bomb_png, ext = ".png",
         says = "a PNG file declaring 100000 x 100000 pixels (10000000000), more than the limit of 120000000"),
    list(bytes = jpg, ext = ".jpg",
         says = "a JPEG file declaring 65500 x 65500 pixels (4290250000), more than the limit of 120000000"),
    list(bytes = tiff_bytes(2e5, 2e5, pixels = raw(64)), ext = ".tif",
         says = "a TIFF file declaring 200000 x 200000 pixels (40000000000), more than the limit of 120000000"),
    # a cut BMP read with allow_truncated would allocate the whole picture
    list(bytes = bmp_bytes(matrix(1, 1, 1), fields = list(width = 40000, height = -40000),
                           keep = 54), ext = ".bmp", args = list(allow_truncated = TRUE),
         says = "a BMP file declaring 40000 x 40000 pixels (1600000000), more than the limit of 120000000")
  )
  for (case in cases) {
    said <- do.call(refusal, c(list(damage_file(case$bytes, case$ext)), case$args))
    expect_match(said, case$says, fixed = TRUE, info = case$ext)
    expect_match(said, "options(quarnel.max_pixels = ) sets the limit", fixed = TRUE)
  }
  # the option moves the limit both ways
  small <- damage_file(written(png::writePNG, ".png", detail), ".png")
  withr_limit <- function(limit, expr) {
    old <- options(quarnel.max_pixels = limit)
    on.exit(options(old))
    expr
  }
  expect_match(withr_limit(4799, refusal(small)), "60 pixels (4800), more than the limit of 4799",
               fixed = TRUE)
  expect_identical(dim(withr_limit(4800, read_image(small))), c(60L, 80L))
  expect_error(withr_limit(NA, read_image(small)), "'quarnel.max_pixels' must be a single number")
})

test_that("cut and damaged PNG, JPEG and TIFF files are refused, saying what is wrong", {
  skip_if_not_installed("png")
  skip_if_not_installed("jpeg")
  skip_if_not_installed("tiff")
  png <- written(png::writePNG, ".png", detail)
  jpg <- written(jpeg::writeJPEG, ".jpg", detail)
  flipped <- jpg
  scan <- grepRaw(as.raw(c(0xFF, 0xDA)), jpg)
  flipped[scan + 40:60] <- as.raw(0xFF)
  sealed <- function(type, data) png_chunk(type, data)
  cases <- list(
    list(what = "PNG without IEND", bytes = png[seq_len(length(png) - 12)], ext = ".png",
         says = "a PNG file that is damaged: the file ends before its IEND chunk", cut = TRUE),
    list(what = "PNG cut inside IDAT", bytes = png[1:100], ext = ".png",
         says = "a PNG file that is damaged: the file ends inside its IDAT chunk: it has 100 bytes",
         cut = TRUE),
    list(what = "PNG without IDAT", ext = ".png",
         bytes = png_with_chunks(list(png_ihdr(3, 2, 8, 0), sealed("IEND", raw(0)))),
         says = "a PNG file that is damaged: the file has no IDAT chunk"),
    list(what = "PNG with a bad IHDR CRC", ext = ".png",
         bytes = replace(png, 30, xor(png[30], as.raw(1))),
         says = "a PNG file that is damaged: the IHDR chunk fails its CRC check"),
    list(what = "PNG of bit depth 3", ext = ".png",
         bytes = png_with_chunks(list(png_ihdr(3, 2, 3, 0), sealed("IEND", raw(0)))),
         says = "a bit depth of 3, which colour type 0 does not have"),
    list(what = "PNG of 0 columns", ext = ".png",
         bytes = png_with_chunks(list(png_ihdr(0, 2, 8, 0), sealed("IEND", raw(0)))),
         says = "an IHDR chunk declaring 0 x 2 pixels"),
    list(what = "JPEG cut to a third", bytes = jpg[seq_len(length(jpg) %/% 3)], ext = ".jpg",
         says = "a JPEG file that is damaged: the file ends before the end of its image data (no EOI marker)",
         cut = TRUE),
    list(what = "JPEG cut in its header", bytes = jpg[1:30], ext = ".jpg",
         says = "a JPEG file that is damaged: the file ends inside a segment", cut = TRUE),
    list(what = "JPEG whose scan libjpeg finds corrupt", bytes = flipped, ext = ".jpg",
         says = "a JPEG file that is damaged: jpeg reports it damaged: JPEG decompression: Corrupt JPEG data",
         cut = TRUE),
    list(what = "TIFF strip past the end", bytes = tiff_bytes(5, 4, cut = 3), ext = ".tif",
         says = "a TIFF file that is damaged: the file ends before its image data: strip 1 needs",
         reads_cut = TRUE),
    list(what = "TIFF of one plane per channel", bytes = tiff_bytes(5, 4, 3, planar = 2),
         ext = ".tif", says = "one plane per channel (planar configuration 2): not supported"),
    list(what = "TIFF of 5 samples", bytes = tiff_bytes(5, 4, 5), ext = ".tif",
         says = "5 samples per pixel: not supported (at most 4)")
  )
  for (case in cases) {
    path <- damage_file(case$bytes, case$ext)
    expect_silent(said <- refusal(path))
    expect_match(said, case$says, fixed = TRUE, info = case$what)
    # allow_truncated cannot tell the missing pixels of these formats
    later <- suppressWarnings(refusal(path, allow_truncated = TRUE))
    if (isTRUE(case$reads_cut)) {
      expect_null(later, info = case$what)
    } else if (isTRUE(case$cut)) {
      expect_match(later, "allow_truncated = TRUE cannot tell which pixels of such a file are missing",
                   fixed = TRUE, info = case$what)
    } else {
      expect_identical(later, said, info = case$what)
    }
  }
  # a sound file of each kind still reads, one plane per pixel included
  expect_identical(dim(read_image(damage_file(tiff_bytes(5, 4, 3), ".tif"))), c(4L, 5L))
  expect_identical(dim(read_image(damage_file(jpg, ".jpg"))), c(60L, 80L))
})

test_that("allow_truncated reads a cut uncompressed TIFF with its missing pixels as NA", {
  skip_if_not_installed("tiff")
  # 5 x 4 grey pixels 1..20, row by row from the top; the last 3 bytes cut
  path <- damage_file(tiff_bytes(5, 4, cut = 3), ".tif")
  size <- file.size(path)
  expect_warning(got <- read_image(path, allow_truncated = TRUE),
                 sprintf("has %.0f of the %.0f bytes its pixel data needs; 3 pixels are NA",
                         size, size + 3), fixed = TRUE)
  want <- matrix(1:20, 4, 5, byrow = TRUE)[4:1, ]
  want[1, 3:5] <- NA
  expect_identical(got, want)
  # RGB: a pixel with one of its three bytes missing is missing
  path <- damage_file(tiff_bytes(5, 4, samples = 3, cut = 4), ".tif")
  got <- suppressWarnings(read_image(path, allow_truncated = TRUE))
  expect_identical(sum(is.na(got)), 2L)
  expect_identical(which(is.na(got[1, ])), 4:5)
})

test_that("quarnel() on a cut JPEG is a file error, not a runaway crack", {
  skip_if_not_installed("jpeg")
  jpg <- written(jpeg::writeJPEG, ".jpg", detail)
  path <- damage_file(jpg[seq_len(length(jpg) %/% 3)], ".jpg")
  expect_error(quarnel(path, threshold = 150, quiet = TRUE), class = "quarnel_file_error")
})

# A crash here would end the R that reads, so the reads run in a child R
# whose end, and every line of whose report, the test checks.
test_that("damaged PNG files never crash the reader", {
  skip_if_not_installed("png")
  png16 <- written(function(p, f) png::writePNG(p, f), ".png",
                   array(c(detail[1:12, 1:10], detail[1:12, 1:10]), c(12, 10, 2)))
  files <- c(damage_file(as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d,
                                  0x49, 0x48, 0x44, 0x52, 0, 0, 0, 0x35, 0)), ".png"))
  set.seed(3)
  for (k in seq(9, length(png16) - 1, by = 3)) files <- c(files, damage_file(png16[1:k], ".png"))
  for (k in 1:60) {
    b <- png16
    at <- sample(9:length(png16), 2)
    b[at] <- as.raw(sample(0:255, 2))
    files <- c(files, damage_file(b, ".png"))
  }
  list_file <- tempfile(fileext = ".txt")
  writeLines(files, list_file)
  code <- paste0(
    "for (f in readLines('", list_file, "')) cat(tryCatch({ quarnel::read_image(f); 'read' },",
    " quarnel_file_error = function(e) 'refused', error = function(e) 'other'), '\\n')")
  rscript <- file.path(R.home("bin"), "Rscript")
  libs <- paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))
  out <- suppressWarnings(system2(rscript, c("-e", shQuote(code)), stdout = TRUE, stderr = TRUE,
                                  env = libs))
  expect_null(attr(out, "status"))
  expect_length(out, length(files))
  expect_true(all(trimws(out) %in% c("read", "refused")))
  expect_identical(trimws(out[1]), "refused")
})

test_that("failing PNG reads on a file name leave no file open", {
  skip_if_not_installed("png")
  skip_if_not(dir.exists("/proc/self/fd"))
  # sound chunks, so that png itself opens the file and fails on its data
  path <- damage_file(png_with_chunks(list(png_ihdr(3, 2, 8, 0), png_chunk("IDAT", as.raw(1:9)),
                                           png_chunk("IEND", raw(0)))), ".png")
  before <- length(dir("/proc/self/fd"))
  for (k in 1:1000) refusal(path)
  expect_identical(length(dir("/proc/self/fd")), before)
  expect_match(refusal(path), "a PNG file that png could not decode", fixed = TRUE)
})
