# Writes a 24-bit BMP whose grey values are the matrix `grey` in the layout
# the reader returns: row 1 is the picture's bottom row, column 1 its left
# column.  `depth` only changes the header field, for files the reader
# must refuse.  The three colour bytes of a pixel are all its grey value, so the
# reader's grey value (their mean) is the value itself.
iface_write_bmp <- function(path, grey, depth = 24L) {
  h <- nrow(grey)
  w <- ncol(grey)
  pad <- (4L - (3L * w) %% 4L) %% 4L
  row_bytes <- 3L * w + pad
  le <- function(v, size) writeBin(as.integer(v), raw(), size = size, endian = "little")
  header <- c(charToRaw("BM"), le(54L + row_bytes * h, 4), le(0L, 4), le(54L, 4),
              le(40L, 4), le(w, 4), le(h, 4), le(1L, 2), le(depth, 2), le(0L, 4),
              le(row_bytes * h, 4), le(2835L, 4), le(2835L, 4), le(0L, 4), le(0L, 4))
  # stored rows run from the bottom row up, each pixel as three equal bytes
  pixels <- unlist(lapply(seq_len(h), function(i)
    c(as.raw(rep(grey[i, ], each = 3L)), raw(pad))))
  writeBin(c(header, pixels), path)
  invisible(path)
}

# Runs the analysis with the console lines captured and thrown away.
iface_quiet <- function(expr) {
  utils::capture.output(value <- expr)
  value
}
