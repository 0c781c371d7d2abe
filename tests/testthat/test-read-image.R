# read_image(): every format gives read_bmp()'s matrix for the same picture,
# and every file it cannot read is a quarnel_file_error that says why.

# A picture of 6 x 7 colours (blue, green, red; row 1 on top) and one of two
# colours, small enough for every palette depth.
set.seed(11)
colours <- array(sample(0:255, 6 * 7 * 3, replace = TRUE), c(6, 7, 3))
two <- array(rep(c(20, 230)[sample(2, 42, replace = TRUE)], 3), c(6, 7, 3))
two[, , 2] <- 255 - two[, , 2]  # not grey: the mean of the three bytes matters

bytes_file <- function(bytes, ext = ".bmp") {
  path <- tempfile("image", fileext = ext)
  writeBin(bytes, path)
  path
}
file_error <- function(expr) tryCatch({ expr; NULL }, quarnel_file_error = function(e) e)

# png, jpeg and tiff take [rows, columns, channels] on 0-1 with red first
rgb01 <- function(pic) pic[, , 3:1] / 255

test_that("every kind of BMP gives the grey values of its stored channels", {
  cases <- list(
    list(what = "24 bits", pic = colours),
    list(what = "24 bits, top-down", pic = colours, top_down = TRUE),
    list(what = "24 bits, OS/2 core header", pic = colours, header = 12),
    list(what = "24 bits, OS/2 2.x header", pic = colours, header = 64),
    list(what = "24 bits, V4 header", pic = colours, header = 108),
    list(what = "24 bits, V5 header, top-down", pic = colours, header = 124, top_down = TRUE),
    list(what = "32 bits", pic = colours, bits = 32),
    list(what = "32 bits, masks", pic = colours, bits = 32, masks = c(0xFF, 0xFF00, 0xFF0000)),
    list(what = "32 bits, 10-bit masks in a V3 header", pic = colours, bits = 32, header = 56,
         masks = c(0x3FF00000, 0xFFC00, 0x3FF)),
    list(what = "32 bits, masks, V5 header", pic = colours, bits = 32, header = 124,
         masks = c(0xFF000000, 0xFF0000, 0xFF00)),
    list(what = "16 bits, 5-5-5", pic = colours, bits = 16),
    list(what = "16 bits, 5-6-5 masks", pic = colours, bits = 16, masks = c(0xF800, 0x07E0, 0x001F)),
    list(what = "16 bits, 5-6-5 in a V2 header", pic = colours, bits = 16, header = 52,
         masks = c(0xF800, 0x07E0, 0x001F)),
    list(what = "8-bit palette", pic = colours, bits = 8),
    list(what = "8-bit palette, OS/2 core header", pic = colours, bits = 8, header = 12),
    list(what = "8-bit palette, top-down", pic = colours, bits = 8, top_down = TRUE),
    list(what = "4-bit palette", pic = two, bits = 4),
    list(what = "4-bit palette, OS/2 2.x header", pic = two, bits = 4, header = 64),
    list(what = "1-bit palette", pic = two, bits = 1),
    list(what = "1-bit palette, OS/2 core header", pic = two, bits = 1, header = 12)
  )
  for (case in cases) {
    bits <- if (is.null(case$bits)) 24 else case$bits
    header <- if (is.null(case$header)) 40 else case$header
    path <- bytes_file(bmp_kind_bytes(case$pic, bits, header, case$masks, isTRUE(case$top_down)))
    got <- read_image(path)
    expect_identical(got, expected_kind_grey(case$pic, bits, case$masks), label = case$what)
    # lossless kinds read exactly as the 24-bit reader does
    if (bits != 16)
      expect_identical(got, read_bmp(bmp_fixture(case$pic)), label = case$what)
  }
  # the channel rule: 5 bits of 31 are 255, 1 is 8, 16 is 132
  pic <- array(c(255, 8, 132), c(1, 3, 3))
  got <- read_image(bytes_file(bmp_kind_bytes(pic, 16)))
  expect_identical(got, matrix(c(255L, 8L, 132L), 1))
})

test_that("PNG, TIFF and JPEG give read_bmp()'s matrix for the same picture", {
  want <- read_bmp(bmp_fixture(colours))
  grey_pic <- colours[, , 1]
  grey_want <- read_bmp(bmp_fixture(grey_pic))
  alpha <- matrix(seq(0, 1, length.out = 42), 6, 7)
  cases <- list(
    list(what = "PNG, RGB", pkg = "png", ext = ".png", pic = rgb01(colours), want = want),
    list(what = "PNG, RGBA", pkg = "png", ext = ".png",
         pic = array(c(rgb01(colours), alpha), c(6, 7, 4)), want = want),
    list(what = "PNG, grey", pkg = "png", ext = ".png", pic = grey_pic / 255, want = grey_want),
    list(what = "PNG, grey and alpha", pkg = "png", ext = ".png",
         pic = array(c(grey_pic / 255, alpha), c(6, 7, 2)), want = grey_want),
    list(what = "TIFF, 8 bits", pkg = "tiff", ext = ".tif", pic = rgb01(colours), want = want),
    list(what = "TIFF, 16 bits", pkg = "tiff", ext = ".tif", pic = rgb01(colours), bits = 16,
         want = want),
    list(what = "TIFF, grey, 16 bits", pkg = "tiff", ext = ".tif", pic = grey_pic / 255,
         bits = 16, want = grey_want)
  )
  for (case in cases) {
    if (!requireNamespace(case$pkg, quietly = TRUE)) next
    path <- tempfile("image", fileext = case$ext)
    if (case$pkg == "png") png::writePNG(case$pic, path)
    else tiff::writeTIFF(case$pic, path, bits.per.sample = if (is.null(case$bits)) 8L else case$bits)
    expect_identical(read_image(path), case$want, label = case$what)
  }
  # a 16-bit RGBA PNG saved from 8-bit values (v * 257) gives those values back
  skip_if_not_installed("png")
  r <- matrix(c(41, 210, 158, 219, 102, 193, 14, 217, 117, 135, 66, 215, 167, 21, 174, 246,
                58, 89, 11, 178), 4)
  expect_identical(read_image(test_path("fixtures", "rgba16.png")),
                   matrix(as.integer((r + (r * 3) %% 256 + (r * 7) %% 256) %/% 3), 4)[4:1, ])
})

test_that("png's and jpeg's packed pixels give the grey values of their channels", {
  # read_image() takes the decoders' packed 8-bit pixels where they are
  # exact; the array of channels on 0-1 is the reference
  skip_if_not_installed("png")
  channels <- function(path, read) from_channels(read(path))
  # hand-made PNGs of the kinds png::writePNG() does not write: grey of 1,
  # 2 and 4 bits (one interlaced), a palette with transparency
  pack <- function(v, depth) {
    per <- 8L %/% depth
    v <- c(v, integer((-length(v)) %% per))
    as.raw(colSums(matrix(v, per) * 2L^(depth * ((per - 1L):0))))
  }
  png_of <- function(pic, depth, colour, extra = list(), interlace = 0) {
    rows <- lapply(seq_len(nrow(pic)), function(r) c(as.raw(0), pack(pic[r, ], depth)))
    if (interlace == 1) {
      # Adam7 with one row of 7 pixels: passes 1, 2, 4 and 6 hold columns
      # 1, 5, 3 and 7, 2, 4 and 6 (pass 3, 5 and 7 rows are absent)
      stopifnot(nrow(pic) == 1L, ncol(pic) == 7L)
      rows <- lapply(list(1, 5, c(3, 7), c(2, 4, 6)), function(j) c(as.raw(0), pack(pic[1, j], depth)))
    }
    data <- memCompress(unlist(rows), "gzip")
    bytes_file(png_with_chunks(c(list(png_ihdr(ncol(pic), nrow(pic), depth, colour, interlace)),
                                 extra, list(png_chunk("IDAT", data), png_chunk("IEND", raw(0))))),
               ".png")
  }
  pic <- with_seed(4, matrix(sample(0:15, 6 * 7, TRUE), 6, 7))
  palette <- png_chunk("PLTE", as.raw(with_seed(5, sample(0:255, 16 * 3, TRUE))))
  transparency <- png_chunk("tRNS", as.raw(seq(0, 255, by = 17)))
  files <- list(
    "grey, 1 bit" = png_of(pic %% 2L, 1, 0), "grey, 2 bits" = png_of(pic %% 4L, 2, 0),
    "grey, 4 bits" = png_of(pic, 4, 0), "grey, 4 bits, interlaced" = png_of(pic[1, , drop = FALSE], 4, 0, interlace = 1),
    "palette, 4 bits" = png_of(pic, 4, 3, list(palette)),
    "palette, transparent" = png_of(pic, 8, 3, list(palette, transparency)))
  for (what in names(files))
    expect_identical(read_image(files[[what]]), channels(files[[what]], png::readPNG), label = what)
  # decoded pictures of every 8-bit kind, drawn at random
  noise <- with_seed(6, array(stats::runif(40 * 30 * 4), c(40, 30, 4)))
  for (k in 1:4) {
    path <- tempfile(fileext = ".png")
    png::writePNG(noise[, , seq_len(k), drop = k == 1L], path)
    expect_identical(read_image(path), channels(path, png::readPNG), label = paste("PNG of", k))
  }
  skip_if_not_installed("jpeg")
  # whole 16 x 16 blocks: libjpeg's vector code fills an edge block's
  # padding in steps that memory checkers cannot follow, and would report
  # the decoded pixels as uninitialised
  noise <- with_seed(7, array(stats::runif(48 * 32 * 3), c(48, 32, 3)))
  for (k in c(1, 3)) {
    path <- tempfile(fileext = ".jpg")
    jpeg::writeJPEG(noise[, , seq_len(k), drop = k == 1], path)
    expect_identical(read_image(path), channels(path, jpeg::readJPEG), label = paste("JPEG of", k))
  }
  # a nativeRaster that is not one is refused by the conversion
  expect_error(.Call("quarnel_packed_grey", 1:6, PACKAGE = "quarnel"), "nativeRaster")
})

test_that("a JPEG gives nearly the same matrix, in the same orientation", {
  skip_if_not_installed("jpeg")
  sample_file <- system.file("extdata", "cracks.bmp", package = "quarnel")
  want <- read_bmp(sample_file)
  path <- tempfile(fileext = ".jpg")
  jpeg::writeJPEG(want[nrow(want):1, ] / 255, path, quality = 1)
  got <- read_image(path)
  expect_identical(dim(got), dim(want))
  expect_lte(max(abs(got - want)), 3)
  expect_lt(mean(abs(got - want)), 0.5)
})

test_that("a file of another kind is named by its first bytes", {
  text_bytes <- function(s) charToRaw(s)
  cases <- list(
    list(bytes = c(text_bytes("GIF89a"), as.raw(1:10)), says = "a GIF: not supported"),
    list(bytes = c(text_bytes("RIFF"), as.raw(c(1, 2, 3, 4)), text_bytes("WEBPVP8 ")),
         says = "a WebP image: not supported"),
    list(bytes = c(as.raw(c(0, 0, 0, 0x1C)), text_bytes("ftypheic"), raw(8)),
         says = "a HEIF/HEIC image: not supported"),
    list(bytes = c(as.raw(c(0, 0, 0, 0x1C)), text_bytes("ftypavif"), raw(8)),
         says = "an AVIF image: not supported"),
    list(bytes = text_bytes("%PDF-1.7\n"), says = "a PDF document: not supported"),
    list(bytes = text_bytes("P5\n3 3\n255\n"), says = "a Netpbm (PNM) image: not supported"),
    list(bytes = text_bytes("8BPS\x01"), says = "a Photoshop (PSD) file: not supported"),
    list(bytes = as.raw(c(0x1F, 0x8B, 8, 0)), says = "a gzip archive: not supported"),
    list(bytes = text_bytes("just some notes\n"), says = "a text file: not supported"),
    list(bytes = text_bytes("BAD NEWS, all text\n"), says = "a text file: not supported"),
    list(bytes = c(text_bytes("BA"), as.raw(c(40, 0, 0, 0, 1, 2))),
         says = "an OS/2 bitmap array or icon: not supported"),
    list(bytes = c(text_bytes("PK"), as.raw(c(3, 4, 20, 0))), says = "a ZIP archive: not supported"),
    list(bytes = raw(0), says = "an empty file: not supported"),
    list(bytes = as.raw(c(0, 1, 2, 200, 255)),
         says = "not a BMP, PNG, JPEG or TIFF file (it begins with the bytes 00 01 02 c8 ff)")
  )
  for (case in cases) {
    path <- bytes_file(case$bytes, ".img")
    e <- file_error(read_image(path))
    expect_s3_class(e, "quarnel_file_error")
    expect_identical(conditionMessage(e), sprintf("cannot read '%s': %s", path, case$says))
  }
})

test_that("a format whose package is missing names the package to install", {
  real <- get("has_package", envir = asNamespace("quarnel"))
  utils::assignInNamespace("has_package", function(package) FALSE, "quarnel")
  on.exit(utils::assignInNamespace("has_package", real, "quarnel"))
  cases <- list(
    list(bytes = as.raw(c(0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0)),
         says = "a PNG file: install the package 'png' to read it"),
    list(bytes = as.raw(c(0xFF, 0xD8, 0xFF, 0xE0)),
         says = "a JPEG file: install the package 'jpeg' to read it"),
    list(bytes = as.raw(c(0x49, 0x49, 0x2A, 0, 8, 0)),
         says = "a TIFF file: install the package 'tiff' to read it"),
    list(bytes = as.raw(c(0x4D, 0x4D, 0, 0x2A, 0, 8)),
         says = "a TIFF file: install the package 'tiff' to read it")
  )
  for (case in cases) {
    path <- bytes_file(case$bytes, ".img")
    expect_identical(conditionMessage(file_error(read_image(path))),
                     sprintf("cannot read '%s': %s", path, case$says))
  }
  # a damaged file of a known format says which package failed on it
  utils::assignInNamespace("has_package", real, "quarnel")
  skip_if_not_installed("png")
  path <- bytes_file(as.raw(c(0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2)), ".png")
  expect_match(conditionMessage(file_error(read_image(path))),
               "a PNG file that is damaged: the file ends inside a chunk header", fixed = TRUE)
  # sound chunks around image data that is no zlib stream
  path <- bytes_file(png_with_chunks(list(png_ihdr(3, 2, 8, 0), png_chunk("IDAT", as.raw(1:9)),
                                          png_chunk("IEND", raw(0)))), ".png")
  expect_match(conditionMessage(file_error(read_image(path))),
               "a PNG file that png could not decode", fixed = TRUE)
})

test_that("BMP headers the decoder cannot take are refused in words, before any allocation", {
  # the decoder's own words, with the pixel limit lifted
  old <- options(quarnel.max_pixels = Inf)
  on.exit(options(old))
  pic <- colours
  kind <- function(...) bmp_kind_bytes(pic, ...)
  with_u32 <- function(bytes, at, v) {
    bytes[at + 1:4] <- le_bytes(v, 4)
    bytes
  }
  cases <- list(
    list(bytes = kind(8, fields = list(compression = 1)),
         says = "a run-length-compressed BMP (RLE8): not supported"),
    list(bytes = kind(24, fields = list(compression = 4)),
         says = "a BMP holding JPEG data: not supported"),
    list(bytes = kind(24, fields = list(compression = 3)),
         says = "a BMP file with a damaged header: channel masks with 24 bits per pixel"),
    list(bytes = kind(16, masks = c(0xF800, 0x0500, 0x001F)),
         says = "a BMP file with a damaged header: a channel mask 0x00000500 that is no run of bits"),
    list(bytes = kind(16, masks = c(0xF800, 0, 0x001F)),
         says = "a BMP file with a damaged header: a channel mask 0x00000000 that is no run of bits"),
    list(bytes = kind(16, masks = c(0x1F0000, 0x07E0, 0x001F)),
         says = "a BMP file with a damaged header: a channel mask 0x001F0000 that is no run of bits"),
    list(bytes = with_u32(kind(24), 14, 100),
         says = "a BMP file with a damaged header: an info header of 100 bytes is of no known kind"),
    list(bytes = with_u32(kind(24), 18, -7),
         says = "a BMP file with a damaged header: a negative width, -7"),
    list(bytes = with_u32(kind(24), 10, 20),
         says = "a BMP file with a damaged header: pixel data at byte 20, inside the 54 bytes of the header"),
    list(bytes = kind(24)[1:40],
         says = "a BMP file with a damaged header: the file ends inside its header: 40 of 54 bytes"),
    list(bytes = with_u32(with_u32(kind(24), 18, 65536), 22, 65536)[1:54],
         says = "a BMP file declaring 65536 x 65536 pixels, more than 2^31 - 1"),
    list(bytes = with_u32(kind(24), 28, 2),
         says = "a BMP of 2 bits per pixel: not supported")
  )
  for (case in cases) {
    path <- bytes_file(case$bytes)
    e <- file_error(read_image(path))
    expect_s3_class(e, "quarnel_file_error")
    expect_identical(conditionMessage(e), sprintf("cannot read '%s': %s", path, case$says))
  }
})

test_that("paths that name no readable regular file are refused in words", {
  dir <- tempfile("paths")
  dir.create(dir)
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  long <- strrep("n", 5000)  # used whole: no cut that could name another file
  writeBin(bmp_bytes(matrix(1, 1, 1)), substr(long, 1, 200))
  cases <- list(
    list(what = "relative", file = "no-such.bmp",
         says = sprintf("no such file (a relative path, looked for in the working directory '%s')",
                        getwd())),
    list(what = "absolute", file = file.path(dir, "no-such.bmp"), says = "no such file"),
    list(what = "under a file", file = file.path(substr(long, 1, 200), "x.bmp"),
         says = sprintf("no such file (a relative path, looked for in the working directory '%s')",
                        getwd())),
    list(what = "directory", file = dir, says = "it is a directory, not a file"),
    list(what = "long name", file = long,
         says = "its name is longer than the operating system allows")
  )
  if (nzchar(Sys.which("mkfifo")) && .Platform$OS.type == "unix") {
    system2("mkfifo", file.path(dir, "pipe.bmp"))
    cases <- c(cases, list(list(what = "FIFO", file = "pipe.bmp", says = paste(
      "it is not a regular file (a FIFO, a socket or a device), and only regular files are read"))))
  }
  if (.Platform$OS.type == "unix" && !identical(unname(Sys.info()["user"]), "root")) {
    locked <- bmp_fixture(matrix(1, 1, 1))
    Sys.chmod(locked, "000")
    cases <- c(cases, list(list(what = "no permission", file = locked,
                                says = "no permission to read it")))
  }
  readers <- list(
    read_image = list(fun = read_image, prefix = "cannot read '%s': "),
    read_bmp = list(fun = read_bmp, prefix = "cannot read '%s' as a 24-bit BMP file: "))
  for (case in cases) {
    for (reader in readers) {
      e <- within_seconds(file_error(reader$fun(case$file)))
      expect_s3_class(e, "quarnel_file_error")
      expect_identical(conditionMessage(e), paste0(sprintf(reader$prefix, case$file), case$says),
                       label = case$what)
    }
    expect_identical(within_seconds(suppressWarnings(attr(rbmp(case$file), "status"))), "io",
                     label = case$what)
    # the analysis of a path meets the same refusal; a batch lists the file
    e <- within_seconds(file_error(quarnel(case$file, threshold = 100, alpha = 0, beta = 0,
                                           minSize = 0, quiet = TRUE)))
    expect_s3_class(e, "quarnel_file_error")
    expect_match(conditionMessage(e), case$says, fixed = TRUE, label = case$what)
    batch <- within_seconds(tryCatch(
      quarnel_files(case$file, threshold = 100, alpha = 0, beta = 0, minSize = 0),
      warning = conditionMessage))
    expect_match(batch, case$says, fixed = TRUE, label = case$what)
  }
})

test_that("a file shorter than its pixel data is refused with both sizes, or read with NA", {
  # 2 rows of 3 pixels: 12 bytes a stored row, the last row's 3 alignment
  # bytes not needed, so 54 + 12 + 9 = 75 bytes
  pic <- matrix(c(10, 40, 20, 50, 30, 60), 2)   # row 1 on top
  full <- read_bmp(bmp_fixture(pic))
  with_na <- function(m, cells) {
    m[cells] <- NA_integer_
    m
  }
  cases <- list(
    list(keep = 78, matrix = full),
    list(keep = 75, matrix = full),
    list(keep = 74, needed = 75, matrix = with_na(full, cbind(2, 3))),
    list(keep = 66, needed = 75, matrix = with_na(full, cbind(2, 1:3))),
    list(keep = 57, needed = 75, matrix = with_na(full, cbind(c(1, 1, 2, 2, 2), c(2, 3, 1:3)))),
    list(keep = 54, needed = 75, matrix = with_na(full, cbind(rep(1:2, 3), rep(1:3, each = 2)))),
    # top-down: the missing stored row is the picture's bottom row
    list(keep = 66, needed = 75, top_down = TRUE, matrix = with_na(full, cbind(1, 1:3)))
  )
  readers <- list(read_image = read_image, read_bmp = read_bmp)
  for (case in cases) {
    path <- raw_fixture(bmp_bytes(pic, top_down = isTRUE(case$top_down), keep = case$keep))
    for (name in names(readers)) {
      read <- readers[[name]]
      label <- paste(name, case$keep, isTRUE(case$top_down))
      if (is.null(case$needed)) {
        expect_identical(read(path), case$matrix, label = label)
        next
      }
      e <- file_error(read(path))
      expect_s3_class(e, "quarnel_file_error")
      expect_match(conditionMessage(e), sprintf(
        "the file is truncated: it has %d bytes, its pixel data needs %d", case$keep, case$needed),
        fixed = TRUE, label = label)
      expect_warning(got <- read(path, allow_truncated = TRUE),
                     sprintf("it has %d of the %d bytes", case$keep, case$needed), fixed = TRUE)
      expect_identical(got, case$matrix, label = label)
    }
  }
  # in a batch, a failed file with that reason
  short <- raw_fixture(bmp_bytes(pic, keep = 74))
  expect_warning(tab <- quarnel_files(short, threshold = 100, alpha = 0, beta = 0, minSize = 0),
                 "the file is truncated: it has 74 bytes, its pixel data needs 75", fixed = TRUE)
  expect_identical(attr(tab, "failed"), short)
  # a 54-byte file declaring 1 x (2^31 - 1) pixels is refused from its header alone
  # (with the pixel limit lifted, which would refuse it first)
  huge <- raw_fixture(bmp_bytes(matrix(1, 1, 1), fields = list(width = 2^31 - 1), keep = 54))
  old <- options(quarnel.max_pixels = Inf)
  on.exit(options(old), add = TRUE)
  for (read in readers)
    expect_match(conditionMessage(file_error(read(huge))),
                 "it has 54 bytes, its pixel data needs 6442450995", fixed = TRUE)
})

test_that("the needed bytes of each BMP kind end with the last row's last pixel byte", {
  pic <- two[1:2, , ]  # 2 rows of 7 pixels
  cases <- list(
    list(bits = 1, row = 4, last = 1), list(bits = 4, row = 4, last = 4),
    list(bits = 8, row = 8, last = 7), list(bits = 16, row = 16, last = 14),
    list(bits = 24, row = 24, last = 21), list(bits = 32, row = 28, last = 28)
  )
  for (case in cases) {
    bytes <- bmp_kind_bytes(pic, case$bits)
    start <- sum(as.integer(bytes[11:14]) * 256^(0:3))
    needed <- start + case$row + case$last
    whole <- read_image(bytes_file(bytes))
    expect_identical(read_image(bytes_file(bytes[seq_len(needed)])), whole)
    e <- file_error(read_image(bytes_file(bytes[seq_len(needed - 1)])))
    expect_match(conditionMessage(e), sprintf("it has %d bytes, its pixel data needs %d",
                                              needed - 1, needed), fixed = TRUE,
                 label = paste(case$bits, "bits"))
    # allowed: the top row's pixels in its last byte are NA, nothing else
    # changes; at 1 bit that byte holds all seven
    got <- suppressWarnings(read_image(bytes_file(bytes[seq_len(needed - 1)]),
                                       allow_truncated = TRUE))
    whole[2, if (case$bits == 1) 1:7 else 7] <- NA
    expect_identical(got, whole, label = paste(case$bits, "bits"))
  }
})

test_that("the readers check their arguments", {
  for (read in list(read_image, read_bmp)) {
    for (bad in list(c("a", "b"), NA_character_, "", 1, NULL))
      expect_error(read(bad), "'file' must be a single, non-empty file path", fixed = TRUE)
    for (bad in list(NA, "yes", c(TRUE, FALSE)))
      expect_error(read(bmp_fixture(matrix(1, 1, 1)), allow_truncated = bad),
                   "'allow_truncated' must be TRUE or FALSE", fixed = TRUE)
  }
})

test_that("inputs kept from fuzzing read or are refused as file errors", {
  files <- list.files(test_path("fixtures"), pattern = "^fuzz-.*\\.bmp$", full.names = TRUE)
  for (file in files) {
    got <- tryCatch(read_image(file), quarnel_file_error = function(e) "refused")
    expect_true(identical(got, "refused") || is.integer(got), label = basename(file))
  }
  # no pixel in some 2 billion empty rows: read at once, no row visited
  got <- read_image(test_path("fixtures", "fuzz-any-zero-width-tall.bmp"))
  expect_identical(dim(got), c(2097152000L, 0L))
})

test_that("rows beyond 2 GiB are read with 64-bit positions", {
  skip_if_not(large_tests(), "runs with QUARNEL_LARGE_TESTS=true")
  # 4 pixels a row (12 bytes), 200 million rows: the top row starts past
  # 2.4e9 bytes; a sparse file holds only its header and its last row
  w <- 4
  h <- 2e8
  path <- tempfile(fileext = ".bmp")
  on.exit(unlink(path))
  con <- file(path, "wb")
  writeBin(bmp_bytes(matrix(0, 1, w), fields = list(height = h))[1:54], con)
  seek(con, 54 + (h - 1) * 12, rw = "write")
  writeBin(as.raw(rep(c(30, 60, 90, 120), each = 3)), con)
  close(con)
  expect_gt(file.size(path), 2^31)
  top <- rbmp(path, width = w, offset.x = 0, height = 1, offset.y = h - 1)
  expect_identical(top$matrix, c(30L, 60L, 90L, 120L))
})

test_that("no file stays open after a file that cannot be read", {
  skip_if_not(dir.exists("/proc/self/fd"))
  open_handles <- function() length(list.files("/proc/self/fd"))
  cut_file <- function(write, ext, keep) {
    whole <- tempfile(fileext = ext)
    write(matrix(0.5, 40, 40), whole)
    bytes_file(readBin(whole, "raw", file.size(whole))[seq_len(keep)], ext)
  }
  files <- list(bytes_file(bmp_kind_bytes(two, 8)[1:80]),
                bytes_file(bmp_kind_bytes(two, 8, fields = list(compression = 1))))
  if (requireNamespace("png", quietly = TRUE)) files <- c(files, cut_file(png::writePNG, ".png", 60))
  if (requireNamespace("jpeg", quietly = TRUE))
    files <- c(files, cut_file(jpeg::writeJPEG, ".jpg", 100))
  if (requireNamespace("tiff", quietly = TRUE))
    files <- c(files, cut_file(tiff::writeTIFF, ".tif", 30))
  before <- open_handles()
  for (file in files) {
    for (k in 1:10) {
      e <- suppressWarnings(file_error(utils::capture.output(read_image(file), type = "message")))
      expect_s3_class(e, "quarnel_file_error")
    }
  }
  expect_identical(open_handles(), before)
})

test_that("read_bmp() refuses a pixel-data offset rbmp would take as negative", {
  for (offset in c(2^31, 2^32 - 1)) {
    path <- bytes_file(bmp_bytes(colours, fields = list(offset = offset)))
    e <- file_error(read_bmp(path))
    expect_s3_class(e, "quarnel_file_error")
    expect_match(conditionMessage(e), sprintf(
      "its pixel data starts at byte %.0f, beyond the 2147483647 bytes rbmp can seek to", offset),
      fixed = TRUE)
  }
  # below 2^31 the offset still reaches rbmp, which finds the file short
  e <- file_error(read_bmp(bytes_file(bmp_bytes(colours, fields = list(offset = 2^31 - 1)))))
  expect_match(conditionMessage(e), "the file is truncated", fixed = TRUE)
})
