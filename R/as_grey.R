# The images R users hold, as the grey values the analysis reads.  Every
# package that reads pictures (png, jpeg, magick, terra, raster, as.raster)
# puts the picture's top row in row 1; the package's own layout, that of
# read_image(), has the bottom row there.  `origin` names the layout of a
# plain matrix or array; an image object knows its own.  Nothing here needs
# a suggested package unless it is given that package's object.

image_origins <- c("bottom", "top")

# The image as a plain matrix (or vector) of grey values in its given
# layout, with that layout's name: list(image = , origin = ).  `origin` is
# the caller's argument, `given` whether it was given at all.
grey_input <- function(image, origin, given, from_file = FALSE, scale_warning = TRUE) {
  if (given) origin <- check_origin(origin)
  own <- function(m, layout) {
    if (given && origin != layout)
      stop(sprintf("'origin' must be \"%s\" or left out for %s, which has its own layout",
                   layout, object_words(image, from_file)), call. = FALSE)
    list(image = m, origin = layout)
  }
  if (from_file) return(own(image, "bottom"))
  converted <- object_grey(image)
  if (!is.null(converted)) return(own(converted, "top"))
  d <- dim(image)
  if (length(d) == 3L && (is.numeric(image) || is.logical(image)) && !is.object(image))
    return(list(image = channels_grey(image), origin = if (given) origin else "top"))
  if (scale_warning && !given && is.double(image) && length(d) == 2L) warn_unit_scale(image)
  list(image = image, origin = if (given) origin else "bottom")
}

check_origin <- function(origin) {
  if (identical(origin, image_origins)) return("bottom")
  if (!is.character(origin) || length(origin) != 1L || !(origin %in% image_origins))
    stop("'origin' must be \"bottom\" (row 1 is the picture's bottom row, as read_image() ",
         "returns it) or \"top\" (row 1 is the top row, as png, jpeg, magick, terra and ",
         "raster give it)", call. = FALSE)
  origin
}

object_words <- function(image, from_file) {
  if (from_file) "an image file" else sprintf("an object of class \"%s\"", class(image)[1L])
}

# A grey matrix in the top-first layout for the image objects known here,
# NULL for a plain matrix or array; every other object is refused by its
# class with the conversion that works.
object_grey <- function(image) {
  cls <- class(image)
  if (inherits(image, "nativeRaster")) return(native_grey(image))
  if (inherits(image, "raster")) return(raster_grey(image))
  if (inherits(image, "magick-image")) return(magick_grey(image))
  if ("SpatRaster" %in% cls) return(spat_grey(image))
  if (any(c("RasterLayer", "RasterBrick", "RasterStack") %in% cls)) return(raster_layer_grey(image))
  if (inherits(image, "cimg"))
    refuse_object(image, paste0(
      "imager stores the columns first: give quarnel(t(as.array(grayscale(image))[, , 1, 1]) ",
      "* 255, origin = \"top\"), the transpose making the rows the picture's rows"))
  if ("Image" %in% cls)
    refuse_object(image, paste0(
      "EBImage stores the columns first: give quarnel(t(imageData(channel(image, \"gray\"))) ",
      "* 255, origin = \"top\"), the transpose making the rows the picture's rows"))
  if (!is.object(image) || is.data.frame(image) || is.numeric(image) || is.logical(image))
    return(NULL)
  refuse_object(image, "convert it first, e.g. quarnel(as.matrix(image), origin = \"top\")")
}

refuse_object <- function(image, how)
  stop(sprintf(paste0("'image' must be a numeric, integer or logical matrix, an array of ",
                      "channels, an image object or a file path, not an object of class ",
                      "\"%s\": %s"), class(image)[1L], how), call. = FALSE)

# The package's grey rule on channels of 0-255: the integer mean of red,
# green and blue; a grey channel (with or without alpha) as it is.  Alpha
# is ignored.
grey_rule <- function(channels) {
  k <- length(channels)
  grey <- if (k >= 3L) (channels[[1L]] + channels[[2L]] + channels[[3L]]) %/% 3
          else channels[[1L]]
  grey
}

# A [rows, columns, channels] array in 0-1 (as png and jpeg give it) or
# 0-255: values in 0-1 are scaled by 255 and rounded first.
channels_grey <- function(a) {
  d <- dim(a)
  if (!(d[3L] %in% 1:4))
    stop(sprintf(paste0("'image' must have 1 to 4 channels (grey, grey and alpha, RGB or ",
                        "RGBA) when it is an array, not %d"), d[3L]), call. = FALSE)
  a <- array(as.double(a), d)
  finite <- a[is.finite(a)]
  unit <- length(finite) > 0L && all(finite >= 0 & finite <= 1)
  if (unit) a <- round(a * 255)
  channels <- lapply(seq_len(d[3L]), function(k) a[, , k])
  matrix(grey_rule(channels), d[1L], d[2L])
}

# A nativeRaster holds one packed RGBA integer per pixel, row after row
# (red in the lowest byte), with dim c(height, width).
native_grey <- function(image) {
  d <- dim(image)
  v <- as.integer(image)
  byte <- function(shift) bitwAnd(bitwShiftR(v, shift), 255L)
  grey <- grey_rule(list(byte(0L), byte(8L), byte(16L)))
  matrix(grey, d[1L], d[2L], byrow = TRUE)
}

# as.raster(): a matrix of colour strings.
raster_grey <- function(image) {
  m <- as.matrix(image)
  rgb <- grDevices::col2rgb(as.vector(m))
  grey <- grey_rule(list(rgb[1L, ], rgb[2L, ], rgb[3L, ]))
  matrix(as.integer(grey), nrow(m), ncol(m))
}

magick_grey <- function(image) {
  a <- as.integer(magick::image_data(image[1L], channels = "rgb"))
  d <- dim(a)
  matrix(as.integer(grey_rule(list(a[, , 1L], a[, , 2L], a[, , 3L]))), d[1L], d[2L])
}

# A SpatRaster's first layer (give image[["name"]] for another), its cell
# values as they are.
spat_grey <- function(image) {
  m <- terra::as.matrix(image[[1L]], wide = TRUE)
  dimnames(m) <- NULL
  m
}

raster_layer_grey <- function(image) {
  m <- raster::as.matrix(if (inherits(image, "RasterLayer")) image else image[[1L]])
  dimnames(m) <- NULL
  m
}

# The rows of a matrix turned over: the one change between the two layouts.
flip_rows <- function(m) m[rev(seq_len(nrow(m))), , drop = FALSE]

# A plain matrix on 0-1 is nearly always png::readPNG()'s or
# jpeg::readJPEG()'s, taken with the top row first and a tenth of the
# scale: said once in a session.
warn_unit_scale <- function(image) {
  if (isTRUE(quarnel_session$warned_unit_scale) || !length(image)) return(invisible())
  finite <- image[is.finite(image)]
  if (!length(finite) || any(finite < 0 | finite > 1)) return(invisible())
  quarnel_session$warned_unit_scale <- TRUE
  warning(paste0(
    "'image' holds only values in [0, 1], as png::readPNG() and jpeg::readJPEG() give them: ",
    "those packages put the picture's top row in row 1 and grey values on 0-1, so give ",
    "quarnel(image * 255, origin = \"top\") (this is said once per session)"), call. = FALSE)
}

quarnel_session <- new.env(parent = emptyenv())

# The row of the image as it was given for a row of the analysed grid
# (which has the picture's bottom row first).
input_rows <- function(x, rows) {
  if (!identical(attr(x, "origin"), "top")) return(rows)
  attr(x, "grid")[["W"]] + 1L - rows
}
