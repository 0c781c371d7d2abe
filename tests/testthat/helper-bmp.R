# A small BMP writer for fixtures (also sourced by tools/make-sample.R and
# fuzz/make-seeds.R, so it uses base R only).
#
# `pixels` is the picture as it looks: row 1 is its top row.  A matrix gives
# grey pixels (all three colour bytes equal); an array [rows, columns, 3]
# gives the blue, green and red bytes.  The header is a plain 54-byte one,
# followed by `gap` filler bytes and the pixel data; `fields` overrides
# header fields by name (signature, offset, width, height, depth; numbers up
# to 2^32 - 1, written as their low 32 bits) without changing the pixel data
# written, and `keep` cuts the file to its first `keep` bytes.

le_bytes <- function(x, size) {
  x <- x %% 2^(8 * size)
  as.raw((x %/% 256^(seq_len(size) - 1)) %% 256)
}

bmp_bytes <- function(pixels, top_down = FALSE, gap = 0, fields = list(), keep = NULL,
                      pad = 0) {
  if (length(dim(pixels)) == 2) pixels <- array(pixels, c(dim(pixels), 3))
  h <- dim(pixels)[1]
  w <- dim(pixels)[2]
  padding <- w %% 4
  rows <- if (top_down) seq_len(h) else rev(seq_len(h))
  data <- unlist(lapply(rows, function(r) {
    c(as.vector(t(matrix(pixels[r, , ], w, 3))), rep(pad, padding))
  }), use.names = FALSE)
  header <- list(signature = c(66, 77), offset = 54 + gap, width = w,
                 height = if (top_down) -h else h, depth = 24)
  header[names(fields)] <- fields
  bytes <- c(
    as.raw(header$signature[1:2]),
    le_bytes(54 + gap + length(data), 4),   # file size
    le_bytes(0, 4),                         # reserved
    le_bytes(header$offset, 4),
    le_bytes(40, 4),                        # info header size
    le_bytes(header$width, 4),
    le_bytes(header$height, 4),
    le_bytes(1, 2),                         # planes
    le_bytes(header$depth, 2),
    le_bytes(0, 4),                         # no compression
    le_bytes(length(data), 4),
    le_bytes(2835, 4), le_bytes(2835, 4),   # 72 dpi
    le_bytes(0, 4), le_bytes(0, 4),         # palette
    as.raw(rep(0, gap)),
    as.raw(data)
  )
  if (!is.null(keep)) bytes <- bytes[seq_len(min(keep, length(bytes)))]
  bytes
}

write_bmp <- function(path, ...) {
  writeBin(bmp_bytes(...), path)
  invisible(path)
}

# Writes a fixture into the session's temporary folder and returns its path.
bmp_fixture <- function(...) {
  write_bmp(tempfile("fixture", fileext = ".bmp"), ...)
}

# A file holding exactly these bytes.
raw_fixture <- function(bytes) {
  path <- tempfile("raw", fileext = ".bmp")
  writeBin(as.raw(bytes), path)
  path
}

# What rbmp returns for the whole picture: grey values column by column,
# each column from its bottom row up.
expected_grey <- function(pixels) {
  if (length(dim(pixels)) == 3) {
    grey <- (pixels[, , 1, drop = FALSE] + pixels[, , 2, drop = FALSE] +
             pixels[, , 3, drop = FALSE]) %/% 3
    pixels <- array(grey, dim(pixels)[1:2])
  }
  as.integer(pixels[rev(seq_len(nrow(pixels))), , drop = FALSE])
}
