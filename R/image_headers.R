# Looks at the structure of a PNG, JPEG or TIFF file before any decoder
# sees it.  Each check takes the file's bytes and returns list(why, width,
# height, truncated): `why` is NULL for a file fit to decode, or the words
# that say what is wrong; `truncated` marks a file that ends before the data
# its structure announces.  A sound PNG also gives its bit `depth`, a sound
# JPEG its colour `components`.  Nothing here allocates by the declared size.

# Big- and little-endian unsigned integers of n bytes at 1-based position at,
# as doubles (exact below 2^53); NA past the end.
be_uint <- function(b, at, n) {
  if (at < 1 || at + n - 1 > length(b)) return(NA_real_)
  sum(as.numeric(b[at:(at + n - 1)]) * 256^((n - 1):0))
}
le_uint <- function(b, at, n) {
  if (at < 1 || at + n - 1 > length(b)) return(NA_real_)
  sum(as.numeric(b[at:(at + n - 1)]) * 256^(0:(n - 1)))
}

header_ok <- function(width, height) list(why = NULL, width = width, height = height,
                                          truncated = FALSE)
header_bad <- function(why, truncated = FALSE) list(why = why, truncated = truncated)

# The pixels of uncompressed TIFF strips that lie wholly inside the file's
# `size` bytes, as a logical matrix in read_image()'s layout (row 1 at the
# bottom): FALSE where a pixel has a byte at or past the end.
tiff_present <- function(strips) {
  present <- matrix(FALSE, strips$height, strips$width)
  for (s in seq_along(strips$offsets)) {
    first <- (s - 1) * strips$rows
    rows <- min(strips$rows, strips$height - first)
    if (rows <= 0) break
    whole <- (strips$size - strips$offsets[s]) %/% strips$pixel_bytes
    whole <- max(0, min(whole, rows * strips$width))
    if (whole == 0) next
    q <- seq_len(whole) - 1
    present[cbind(strips$height - (first + q %/% strips$width), q %% strips$width + 1)] <- TRUE
  }
  present
}

# The pixel limit of every reader: option quarnel.max_pixels, by default
# 120 million, which lets through the 100-megapixel photos of medium-format
# cameras (11648 x 8736) and refuses the headers of decompression bombs.
max_pixels <- function() {
  limit <- getOption("quarnel.max_pixels", 1.2e8)
  if (!is.numeric(limit) || length(limit) != 1L || is.na(limit) || limit < 1)
    stop("option 'quarnel.max_pixels' must be a single number of at least 1", call. = FALSE)
  limit
}

# The refusal of a declared size over the limit, or NULL.
size_refusal <- function(format, width, height) {
  limit <- max_pixels()
  if (width * height <= limit) return(NULL)
  sprintf(paste("%s declaring %.0f x %.0f pixels (%.0f), more than the limit of %.0f;",
                "options(quarnel.max_pixels = ) sets the limit"),
          format, width, height, width * height, limit)
}

# ---- BMP ------------------------------------------------------------------

# The pixel limit for a BMP header (the decoder checks the rest): OS/2's
# 12-byte header holds 16-bit sizes, every other one 32-bit signed sizes
# (a negative height is a top-down picture).
bmp_size_refusal <- function(b) {
  header <- le_uint(b, 15, 4)
  if (is.na(header)) return(NULL)
  signed <- function(v) if (!is.na(v) && v >= 2^31) v - 2^32 else v
  if (header == 12) {
    width <- le_uint(b, 19, 2)
    height <- le_uint(b, 21, 2)
  } else {
    width <- abs(signed(le_uint(b, 19, 4)))
    height <- abs(signed(le_uint(b, 23, 4)))
  }
  if (is.na(width) || is.na(height)) return(NULL)
  size_refusal("a BMP file", width, height)
}

# ---- PNG ------------------------------------------------------------------

crc32_table <- local({
  table <- NULL
  function() {
    if (is.null(table)) {
      table <<- vapply(0:255, function(n) {
        c <- n
        for (k in 1:8)
          c <- if (c %% 2 == 1) xor32(3988292384, floor(c / 2)) else floor(c / 2)
        c
      }, numeric(1))
    }
    table
  }
})

# The CRC-32 of a few bytes (PNG's, over the chunk type and data), in
# doubles on 0 to 2^32 - 1; meant for short chunks only.
crc32 <- function(bytes) {
  t <- crc32_table()
  c <- 2^32 - 1
  for (x in as.integer(bytes)) {
    i <- bitwXor(as.integer(c %% 256), x)
    c <- xor32(t[i + 1], floor(c / 256))
  }
  xor32(c, 2^32 - 1)
}

# Exclusive or of two 32-bit values held as doubles, in two 16-bit halves
# so that bitwXor's signed integers never overflow.
xor32 <- function(a, b) {
  hi <- bitwXor(as.integer(a %/% 65536), as.integer(b %/% 65536))
  lo <- bitwXor(as.integer(a %% 65536), as.integer(b %% 65536))
  hi * 65536 + lo
}

png_depths <- list(`0` = c(1, 2, 4, 8, 16), `2` = c(8, 16), `3` = c(1, 2, 4, 8),
                   `4` = c(8, 16), `6` = c(8, 16))

# Walks the chunks: each must lie inside the file, the first is a sound
# IHDR, IDAT is present and IEND ends the walk.
png_header <- function(b) {
  n <- length(b)
  at <- 9
  width <- height <- NA_real_
  seen_idat <- FALSE
  chunks <- 0
  repeat {
    if (at > n) return(header_bad("the file ends before its IEND chunk", truncated = TRUE))
    if (at + 7 > n)
      return(header_bad("the file ends inside a chunk header", truncated = TRUE))
    len <- be_uint(b, at, 4)
    type_bytes <- b[at + 4:7]
    letters_ok <- all((type_bytes >= as.raw(65) & type_bytes <= as.raw(90)) |
                      (type_bytes >= as.raw(97) & type_bytes <= as.raw(122)))
    if (!letters_ok)
      return(header_bad(sprintf("a chunk at byte %.0f has no chunk name", at - 1)))
    type <- rawToChar(type_bytes)
    if (len > 2^31 - 1)
      return(header_bad(sprintf("the %s chunk declares %.0f bytes, more than 2^31 - 1", type, len)))
    end <- at + 12 + len - 1
    if (end > n)
      return(header_bad(sprintf("the file ends inside its %s chunk: it has %.0f bytes, the chunk needs %.0f",
                                type, n, end), truncated = TRUE))
    chunks <- chunks + 1
    if (chunks == 1) {
      if (type != "IHDR") return(header_bad("its first chunk is not IHDR"))
      if (len != 13) return(header_bad(sprintf("an IHDR chunk of %.0f bytes, not 13", len)))
      stored <- be_uint(b, at + 21, 4)
      if (crc32(b[(at + 4):(at + 20)]) != stored)
        return(header_bad("the IHDR chunk fails its CRC check"))
      width <- be_uint(b, at + 8, 4)
      height <- be_uint(b, at + 12, 4)
      depth <- as.integer(b[at + 16])
      colour <- as.integer(b[at + 17])
      if (width < 1 || height < 1 || width > 2^31 - 1 || height > 2^31 - 1)
        return(header_bad(sprintf("an IHDR chunk declaring %.0f x %.0f pixels", width, height)))
      allowed <- png_depths[[as.character(colour)]]
      if (is.null(allowed)) return(header_bad(sprintf("an unknown colour type %d", colour)))
      if (!depth %in% allowed)
        return(header_bad(sprintf("a bit depth of %d, which colour type %d does not have", depth, colour)))
      if (b[at + 18] != as.raw(0) || b[at + 19] != as.raw(0) || !b[at + 20] %in% as.raw(0:1))
        return(header_bad("an IHDR chunk with an unknown compression, filter or interlace method"))
      refusal <- size_refusal("a PNG file", width, height)
      if (!is.null(refusal)) return(header_bad(refusal))
    }
    if (type == "IDAT") seen_idat <- TRUE
    if (type == "IEND") break
    at <- end + 1
  }
  if (!seen_idat) return(header_bad("the file has no IDAT chunk, no image data"))
  ok <- header_ok(width, height)
  ok$depth <- depth
  ok
}

# ---- JPEG -----------------------------------------------------------------

# Walks the segments up to the first scan: a frame header (SOFn) must give
# the size; the scan's data must end with an EOI marker.
jpeg_header <- function(b) {
  n <- length(b)
  at <- 3
  width <- height <- NA_real_
  repeat {
    while (at <= n && b[at] == as.raw(0xFF) && at + 1 <= n && b[at + 1] == as.raw(0xFF))
      at <- at + 1
    if (at + 1 > n)
      return(header_bad("the file ends before its image data", truncated = TRUE))
    if (b[at] != as.raw(0xFF))
      return(header_bad(sprintf("no marker at byte %.0f, where a segment must begin", at - 1)))
    marker <- as.integer(b[at + 1])
    if (marker == 0xD9) return(header_bad("the file ends (EOI) before its image data"))
    if (marker == 0x01 || marker >= 0xD0 && marker <= 0xD7) {
      at <- at + 2
      next
    }
    len <- be_uint(b, at + 2, 2)
    if (is.na(len) || at + 1 + len > n)
      return(header_bad("the file ends inside a segment before its image data", truncated = TRUE))
    if (len < 2) return(header_bad(sprintf("a segment of length %.0f at byte %.0f", len, at - 1)))
    if (marker >= 0xC0 && marker <= 0xCF && !marker %in% c(0xC4, 0xC8, 0xCC)) {
      if (len < 8) return(header_bad("a frame header too short for its size"))
      height <- be_uint(b, at + 5, 2)
      width <- be_uint(b, at + 7, 2)
      components <- be_uint(b, at + 9, 1)
      if (width < 1) return(header_bad("a frame header declaring a width of 0"))
      if (height < 1)
        return(header_bad("a height given after the image data (a DNL marker): not supported"))
      refusal <- size_refusal("a JPEG file", width, height)
      if (!is.null(refusal)) return(header_bad(refusal))
    }
    if (marker == 0xDA) break
    at <- at + 2 + len
  }
  if (is.na(width)) return(header_bad("no frame header (SOF) before the image data"))
  # within entropy-coded data 0xFF is always followed by 0x00 or a restart
  # marker, so an EOI after the first scan's start is the end of the image
  if (!length(grepRaw(as.raw(c(0xFF, 0xD9)), b, offset = at)))
    return(header_bad("the file ends before the end of its image data (no EOI marker)",
                      truncated = TRUE))
  ok <- header_ok(width, height)
  ok$components <- components
  ok
}

# ---- TIFF -----------------------------------------------------------------

tiff_type_size <- c(1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8)

# Reads the first image directory (classic and BigTIFF) and checks the tags
# the tiff package relies on: the size, the samples, their planar layout and
# that every strip or tile lies inside the file.
tiff_header <- function(b) {
  n <- length(b)
  le <- b[1] == as.raw(0x49)
  u <- function(at0, k) if (le) le_uint(b, at0 + 1, k) else be_uint(b, at0 + 1, k)
  # `count` integers of `size` bytes from 0-based position at0, at once
  uints <- function(at0, count, size) {
    if (count == 0) return(numeric(0))
    bytes <- matrix(as.numeric(b[outer(seq_len(size), at0 + (seq_len(count) - 1) * size, "+")]),
                    size)
    colSums(bytes * (if (le) 256^(0:(size - 1)) else 256^((size - 1):0)))
  }
  big <- u(2, 2) == 43
  word <- if (big) 8 else 4
  ifd <- u(if (big) 8 else 4, word)
  count <- if (is.na(ifd)) NA else u(ifd, if (big) 8 else 2)
  if (is.na(count))
    return(header_bad("the file ends before its first image directory", truncated = TRUE))
  entry <- if (big) 20 else 12
  first <- ifd + (if (big) 8 else 2)
  if (first + count * entry > n)
    return(header_bad("the file ends inside its first image directory", truncated = TRUE))
  tags <- list()
  for (k in seq_len(min(count, 4096))) {
    e <- first + (k - 1) * entry
    tag <- u(e, 2)
    type <- u(e + 2, 2)
    values <- u(e + 4, word)
    if (!tag %in% c(256, 257, 258, 259, 273, 277, 278, 279, 284, 324, 325)) next
    size <- if (type >= 1 && type <= length(tiff_type_size)) tiff_type_size[type] else 0
    if (!type %in% c(1, 3, 4, 16)) return(header_bad(sprintf("tag %.0f of type %.0f", tag, type)))
    where <- e + 4 + word
    if (values * size > word) where <- u(where, word)
    if (values > n || where + values * size > n)
      return(header_bad(sprintf("tag %.0f lies past the end of the file", tag), truncated = TRUE))
    tags[[as.character(tag)]] <- uints(where, values, size)
  }
  one <- function(tag, default = NA_real_) {
    v <- tags[[as.character(tag)]]
    if (length(v)) v[1] else default
  }
  width <- one(256)
  height <- one(257)
  if (is.na(width) || is.na(height)) return(header_bad("no image width or length tag"))
  if (width < 1 || height < 1)
    return(header_bad(sprintf("an image declaring %.0f x %.0f pixels", width, height)))
  refusal <- size_refusal("a TIFF file", width, height)
  if (!is.null(refusal)) return(header_bad(refusal))
  samples <- one(277, 1)
  if (samples > 4)
    return(header_bad(sprintf("%.0f samples per pixel: not supported (at most 4)", samples)))
  if (samples > 1 && one(284, 1) == 2)
    return(header_bad("one plane per channel (planar configuration 2): not supported"))
  for (pair in list(c(273, 279, "strip"), c(324, 325, "tile"))) {
    offsets <- tags[[pair[1]]]
    counts <- tags[[pair[2]]]
    if (!length(offsets) || length(counts) != length(offsets)) next
    past <- which(offsets + counts > n)
    if (length(past)) {
      cut <- header_bad(sprintf(
        "the file ends before its image data: %s %d needs %.0f bytes, the file has %.0f",
        pair[3], past[1], offsets[past[1]] + counts[past[1]], n), truncated = TRUE)
      # uncompressed strips of whole bytes tell which pixels are missing
      # (and only strips no longer than their rows, so that the bytes
      # given for the missing part stay within the pixel limit)
      bits <- one(258, 1)
      rows <- min(one(278, height), height)
      if (pair[3] == "strip" && one(259, 1) == 1 && bits %% 8 == 0 && bits <= 64 &&
          all(counts <= rows * width * bits / 8 * samples))
        cut$strips <- list(offsets = offsets, counts = counts, width = width, height = height,
                           rows = rows, pixel_bytes = bits / 8 * samples,
                           size = n, needed = max(offsets + counts))
      return(cut)
    }
  }
  header_ok(width, height)
}
