# Any image file as an integer grey matrix in read_bmp()'s layout: row 1 is
# the picture's bottom row, column 1 its left column, grey values 0-255.
read_image <- function(file, allow_truncated = FALSE) {
  path <- checked_path(file)
  check_flag(allow_truncated, "allow_truncated")
  fail <- function(why) stop(quarnel_file_error(sprintf("cannot read '%s': %s", file, why)))
  refusal <- file_refusal(file, path)
  if (!is.null(refusal$why)) fail(refusal$why)
  format <- image_format(readBin(path, "raw", 16L))
  if (format$kind == "bmp") {
    refused <- bmp_size_refusal(readBin(path, "raw", 26L))
    if (!is.null(refused)) fail(refused)
    return(read_any_bmp(file, path, allow_truncated, fail))
  }
  if (format$kind == "other") fail(format$name)
  package <- format$kind
  if (!has_package(package))
    fail(sprintf("%s: install the package '%s' to read it", format$name, package))
  bytes <- readBin(path, "raw", refusal$size)
  header <- switch(format$kind, png = png_header(bytes), jpeg = jpeg_header(bytes),
                   tiff = tiff_header(bytes))
  if (!is.null(header$strips) && allow_truncated)
    return(read_cut_tiff(file, bytes, header$strips, format, fail))
  if (!is.null(header$why)) fail(damage_text(format, header$why, header$truncated, allow_truncated))
  # png gets the file's name: on bytes it can be led past their end, and on
  # a name it closes the file when it fails; jpeg and tiff get the bytes,
  # since they leave the file open when they fail on it
  packed <- packed_exact(format$kind, header)
  read <- switch(format$kind,
    png = { rm(bytes); function() png::readPNG(path, native = packed) },
    jpeg = function() jpeg::readJPEG(bytes, native = packed),
    tiff = function() tiff::readTIFF(bytes))
  got <- read_with(format$kind, read, format, function(why, truncated = FALSE)
    fail(damage_text(format, why, truncated, allow_truncated)))
  if (packed) .Call("quarnel_packed_grey", got, PACKAGE = "quarnel") else from_channels(got)
}

# Whether the decoder's packed 8-bit pixels (native = TRUE: four bytes a
# pixel, against 8 to 32 for its array of channels on 0-1) hold exactly
# what from_channels() would make of the array: so for a PNG of at most 8
# bits (a 16-bit one is cut to its high byte there, where the grey rule
# rounds) and a grey or colour JPEG (not CMYK).
packed_exact <- function(kind, header) {
  switch(kind,
    png = isTRUE(header$depth <= 8),
    jpeg = isTRUE(header$components %in% c(1, 3)),
    FALSE)
}

# What is wrong with a file; a cut PNG, JPEG or compressed TIFF is refused
# even with allow_truncated, which cannot tell its missing pixels.
damage_text <- function(format, why, truncated, allow_truncated) {
  text <- paste0(format$name, " that is damaged: ", why)
  if (truncated && allow_truncated)
    text <- paste0(text, "; allow_truncated = TRUE cannot tell which pixels of such a file ",
                   "are missing (it can in BMP files and in uncompressed TIFF strips)")
  text
}

# An uncompressed TIFF whose strips run past the end: the bytes it lacks
# are given as zeros to the decoder, and every pixel with a byte at or past
# the end becomes NA.
read_cut_tiff <- function(file, bytes, strips, format, fail) {
  bytes <- c(bytes, raw(strips$needed - length(bytes)))
  grey <- from_channels(read_with("tiff", function() tiff::readTIFF(bytes), format, fail))
  rm(bytes)
  if (!identical(dim(grey), as.integer(c(strips$height, strips$width))))
    fail(paste(format$name, "that is damaged: it is cut, and its decoded size differs from its tags"))
  grey[!tiff_present(strips)] <- NA_integer_
  warning(sprintf(
    "'%s' is truncated: it has %.0f of the %.0f bytes its pixel data needs; %d pixels are NA",
    file, strips$size, strips$needed, sum(is.na(grey))), call. = FALSE)
  grey
}

# What a file looks like by its first bytes: one of the formats read, or
# the words that name it.
image_format <- function(magic) {
  starts <- function(...) {
    sig <- as.raw(c(...))
    length(magic) >= length(sig) && identical(magic[seq_along(sig)], sig)
  }
  text <- function(s) starts(as.integer(charToRaw(s)))
  at <- function(from, s) {
    sig <- charToRaw(s)
    length(magic) >= from + length(sig) - 1L &&
      identical(magic[from - 1L + seq_along(sig)], sig)
  }
  known <- function(kind, name) list(kind = kind, name = name)
  other <- function(name) list(kind = "other", name = paste0(name, ": not supported"))
  if (starts(0x42, 0x4D)) return(known("bmp", "a BMP file"))
  if (starts(0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A)) return(known("png", "a PNG file"))
  if (starts(0xFF, 0xD8, 0xFF)) return(known("jpeg", "a JPEG file"))
  if (starts(0x49, 0x49, 0x2A, 0x00) || starts(0x4D, 0x4D, 0x00, 0x2A) ||
      starts(0x49, 0x49, 0x2B, 0x00) || starts(0x4D, 0x4D, 0x00, 0x2B))
    return(known("tiff", "a TIFF file"))
  if (text("GIF87a") || text("GIF89a")) return(other("a GIF"))
  if (text("RIFF") && at(9L, "WEBP")) return(other("a WebP image"))
  if (at(5L, "ftyp")) {
    brand <- rawToChar(magic[9:12][magic[9:12] != as.raw(0)])
    if (brand %in% c("avif", "avis")) return(other("an AVIF image"))
    if (brand %in% c("heic", "heix", "hevc", "mif1", "msf1")) return(other("a HEIF/HEIC image"))
    if (brand %in% c("jp2 ", "jpx ")) return(other("a JPEG 2000 image"))
    return(other("an ISO media file (a video or a HEIF image)"))
  }
  if (starts(0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20) || starts(0xFF, 0x4F, 0xFF, 0x51))
    return(other("a JPEG 2000 image"))
  if (length(magic) >= 3L && magic[1] == as.raw(0x50) &&
      magic[2] %in% charToRaw("123456") && magic[3] %in% as.raw(c(9, 10, 13, 32)))
    return(other("a Netpbm (PNM) image"))
  if (text("8BPS")) return(other("a Photoshop (PSD) file"))
  if (text("%PDF")) return(other("a PDF document"))
  if (starts(0x00, 0x00, 0x01, 0x00)) return(other("a Windows icon (ICO)"))
  if (text("qoif")) return(other("a QOI image"))
  if (starts(0x76, 0x2F, 0x31, 0x01)) return(other("an OpenEXR image"))
  if (text("SIMPLE  =")) return(other("a FITS image"))
  if (starts(0x1F, 0x8B)) return(other("a gzip archive"))
  if (length(magic) == 0L) return(other("an empty file"))
  if (all(magic %in% as.raw(c(9, 10, 13, 32:126)))) return(other("a text file"))
  # two-letter signatures, weak enough to come after the text test
  if (text("BA") || text("CI") || text("CP") || text("IC") || text("PT"))
    return(other("an OS/2 bitmap array or icon"))
  if (text("PK")) return(other("a ZIP archive"))
  list(kind = "other", name = sprintf(
    "not a BMP, PNG, JPEG or TIFF file (it begins with the bytes %s)",
    paste(format(magic[seq_len(min(8L, length(magic)))]), collapse = " ")))
}

# Reads through a suggested package, naming it when it is not installed.
# What the library writes to the console (libjpeg's notes on corrupt or
# missing data) is caught: any such note refuses the file.
read_with <- function(package, read, format, fail) {
  got <- tryCatch(console_caught(read), error = function(e)
    fail(sprintf("%s that %s could not decode: %s", format$name, package, conditionMessage(e))))
  if (length(got$said)) {
    said <- paste(unique(trimws(got$said[nzchar(trimws(got$said))])), collapse = "; ")
    fail(sprintf("%s reports it damaged: %s", package, said),
         truncated = grepl("premature end", said, ignore.case = TRUE))
  }
  got$value
}

# The value of read() and the lines it wrote to the message stream, which
# is then given back to whatever held it before.
console_caught <- function(read) {
  said <- character()
  con <- textConnection("said", "w", local = TRUE)
  held <- sink.number(type = "message")
  sink(con, type = "message")
  diverted <- TRUE
  restore <- function() if (diverted) {
    diverted <<- FALSE
    sink(if (held == 2L) NULL else getConnection(held), type = "message")
    close(con)  # flushes a last line without its newline into `said`
  }
  on.exit(restore())
  value <- read()
  restore()
  list(value = value, said = said)
}

# Channels on 0-1, as png, jpeg and tiff return them ([rows, columns] or
# [rows, columns, channels], row 1 on top), to grey values: each channel
# becomes round(v * 255), which maps an 8-bit value u stored as u / 255 and
# a 16-bit value v stored as v / 65535 (round(v / 257)) onto 0-255, and
# gives an 8-bit picture saved with 16 bits back exactly; then the integer
# mean of red, green and blue.  Grey and grey + alpha take their grey
# channel; alpha is ignored.
from_channels <- function(a) {
  d <- dim(a)
  rows <- d[1]
  cols <- d[2]
  grey <- matrix(0L, rows, cols)
  # a TIFF of floats may hold values off 0-1, which are clamped
  # (min and max look at the array in place; range() would copy it)
  clamp <- !suppressWarnings(min(a, na.rm = TRUE) >= 0 && max(a, na.rm = TRUE) <= 1)
  if (rows == 0L || cols == 0L) return(grey)
  to_255 <- function(v) {
    v <- round(v * 255)
    if (clamp) v <- pmin(pmax(v, 0), 255)
    storage.mode(v) <- "integer"
    dim(v) <- c(rows, length(v) %/% rows)
    v
  }
  flip <- rows:1
  # a few columns at a time, so that the working copies stay small beside
  # the decoder's array and the result
  step <- max(1L, (2^18) %/% max(rows, 1L))
  for (from in seq(1L, cols, by = step)) {
    j <- from:min(cols, from + step - 1L)
    g <- if (length(d) == 2L) to_255(a[, j, drop = FALSE])
         else if (d[3] <= 2L) to_255(a[, j, 1L, drop = FALSE])
         else (to_255(a[, j, 1L, drop = FALSE]) + to_255(a[, j, 2L, drop = FALSE]) +
                 to_255(a[, j, 3L, drop = FALSE])) %/% 3L
    grey[, j] <- g[flip, , drop = FALSE]
  }
  grey
}

# A BMP of any common kind through the package's own decoder.
read_any_bmp <- function(file, path, allow_truncated, fail) {
  r <- .Call("quarnel_bmp_image", path, allow_truncated, PACKAGE = "quarnel")
  why <- switch(r$status,
    ok = return(r$matrix),
    truncated = if (allow_truncated) {
      warning(sprintf(
        "'%s' is truncated: it has %.0f of the %.0f bytes its pixel data needs; %d pixels are NA",
        file, r$size, r$needed, sum(is.na(r$matrix))), call. = FALSE)
      return(r$matrix)
    } else truncation_text(r$size, r$needed),
    unsupported = paste0(r$problem, ": not supported"),
    bad_header = paste("a BMP file with a damaged header:", r$problem),
    too_large = paste("a BMP file declaring", r$problem),
    not_bmp = "no BMP file",
    # the file changed between the two looks
    file_refusal(file, path)$why %||% paste("it cannot be read", r$problem))
  fail(why)
}

has_package <- function(package) requireNamespace(package, quietly = TRUE)

`%||%` <- function(x, y) if (is.null(x)) y else x
