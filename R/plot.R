# Draws the analysed image as the photo looks: the grid's first index is the
# picture row counted from the bottom, so matrix row 1 is at the bottom and
# column 1 at the left.  Cluster pixels are tinted by mixing colours into the
# palette rather than with transparency, which not every device draws.  The
# default tint, magenta, is a hue that neither the width classes (viridis:
# violet, blue, green, yellow) nor the network's sky blue use, and stays
# clear of every grey.
plot.quarnel <- function(x, image = shown_image(x), clusters = is.null(image),
                         col = "red", cluster.col = "#FF00FF",
                         lwd = NULL, cex = NULL,
                         main = NULL, xlab = NULL, ylab = NULL,
                         axes = TRUE, widths = FALSE, network = FALSE, numbers = TRUE,
                         max_numbers = 40, marker.col = c("white", "black"),
                         pixel_size = NULL, unit = NULL, legend = "topright",
                         xlim = NULL, ylim = NULL, crack = NULL,
                         scale_bar = !is.null(pixel_size), what = "photo", ...) {
  if (!identical(what, "photo")) return(plot_evidence(x, what, ...))
  check_result(x, needs = "grid")
  g <- attr(x, "grid")
  W <- g[["W"]]
  H <- g[["H"]]
  top <- identical(attr(x, "origin"), "top")
  if (!is.null(image)) {
    # an image given here is in the layout of the one analysed; the kept one
    # is in the grid's
    given <- !missing(image)
    image <- plot_image(image, W, H)
    if (given && top) image <- flip_rows(image)
  }
  check_flag(clusters, "clusters")
  check_flag(widths, "widths")
  check_flag(network, "network")
  check_flag(numbers, "numbers")
  check_flag(axes, "axes")
  check_flag(scale_bar, "scale_bar")
  max_numbers <- check_whole(max_numbers, "max_numbers", lower = 0)
  check_positive(lwd, "lwd", or_null = TRUE, finite = FALSE)
  check_positive(cex, "cex", or_null = TRUE, finite = FALSE)
  if (length(marker.col) != 2L)
    stop("'marker.col' must be two colours: the start's and the end's", call. = FALSE)
  if (!is.null(pixel_size)) pixel_size <- check_pixel_size(pixel_size)
  check_unit(unit, pixel_size)
  if (scale_bar && is.null(pixel_size))
    stop("'scale_bar' needs 'pixel_size', the size of one pixel in the user's unit",
         call. = FALSE)
  legend_anchor(legend, image_box(W, H))  # refused before anything is drawn
  n <- length(x[["crackpaths"]])
  shown <- shown_cracks(crack, n)
  view <- plot_view(x, crack, xlim, ylim, pixel_size, W, H)
  if (is.null(main))
    main <- if (is.null(crack)) sprintf("%d %s", n, if (n == 1L) "crack" else "cracks")
            else sprintf("crack %d of %d", shown, n)
  labels <- axis_labels(pixel_size, unit)
  if (is.null(xlab)) xlab <- labels[["x"]]
  if (is.null(ylab)) ylab <- labels[["y"]]
  if (!is.null(crack)) x <- only_cracks(x, shown)

  # text, marks and margins follow the device through par("cex"), lines
  # through lwd, so that a picture reads the same at any pixel count of
  # the photo and grows with a large device
  f <- device_scale()
  if (is.null(lwd)) lwd <- 2 * f
  if (is.null(cex)) cex <- 1
  old <- graphics::par(cex = graphics::par("cex") * f)
  on.exit(graphics::par(old))
  graphics::plot.new()
  graphics::plot.window(xlim = view$x, ylim = view$y, xaxs = "i", yaxs = "i", asp = 1)
  draw_pixels(x, image, clusters, cluster.col, W, H)
  if (network)
    draw_network(x, if (is.null(pixel_size)) 1 else pixel_size, widths, lwd = lwd)
  classes <- NULL
  if (widths) {
    classes <- draw_width_paths(x, lwd = lwd, pixel_size = if (is.null(pixel_size)) 1 else pixel_size,
                                unit = if (is.null(pixel_size)) "pixels" else unit,
                                legend = FALSE)
  } else {
    draw_paths(x, col = col, lwd = lwd)
  }
  draw_bridges(x, cex)
  draw_markers(x, marker.col, cex)
  if (numbers) draw_numbers(x, cex, shown, max_numbers)
  if (axes) draw_axes(W, H, pixel_size, cex, top)
  graphics::rect(0.5, 0.5, max(H, 1) + 0.5, max(W, 1) + 0.5)
  if (scale_bar) draw_scale_bar(pixel_size, unit, lwd, cex, W, H)
  if (any(lengths(x[["crackpaths"]]) > 0L))
    draw_legends(legend, classes, image_box(W, H), lwd = lwd, cex = cex, col = col,
                 widths = widths, network = !identical(network, FALSE),
                 clusters = clusters, cluster.col = cluster.col, marker.col = marker.col)
  graphics::title(main = main, xlab = xlab, ylab = ylab, ...)
  invisible(x)
}

# A unit names what pixel_size measures; without a pixel size there is no
# unit but the pixel, and a unit given alone would label pixels as mm.
check_unit <- function(unit, pixel_size) {
  if (is.null(unit)) return(invisible())
  if (!is.character(unit) || length(unit) != 1L || is.na(unit) || !nzchar(unit))
    stop("'unit' must be NULL or a single string such as \"mm\"", call. = FALSE)
  if (is.null(pixel_size))
    stop("'unit' needs 'pixel_size', the size of one pixel in that unit: ",
         "without it every length is in pixels", call. = FALSE)
  invisible()
}

# How much larger than on a 7-inch device lines, marks and text are drawn:
# never smaller than R draws them, so that a small device keeps the usual
# sizes, and a poster-sized one (a 3000 x 4000 png) gets marks that read
# when the file is looked at whole.  The photo's pixel count plays no part.
# Below 2 an antialiased path takes on the colour of the tint beneath it,
# hence a path's lwd of at least 2.
device_scale <- function() max(1, min(graphics::par("din")) / 7)

# The image as a W x H double matrix, whatever shape it was given in.
plot_image <- function(image, W, H) {
  if (!(is.numeric(image) || is.logical(image)) || length(image) < W * H)
    stop(sprintf("'image' must be a numeric matrix of %d x %d grey values", W, H),
         call. = FALSE)
  matrix(as.double(as.vector(image))[seq_len(W * H)], nrow = W, ncol = H)
}

# Index 1..levels into the grey ramp for every pixel.  Grey values of a photo
# are shown as they are; other scales are stretched; NA is black.
grey_levels <- function(image, levels) {
  finite <- image[is.finite(image)]
  rng <- if (!length(finite)) c(0, 1)
         else if (all(finite >= 0 & finite <= 255)) c(0, 255)
         else range(finite)
  span <- if (diff(rng) > 0) diff(rng) else 1
  clamped <- pmin(pmax(image, rng[1L]), rng[2L])
  index <- 1L + as.integer(round((levels - 1L) * (clamped - rng[1L]) / span))
  index[is.na(index)] <- 1L
  matrix(index, nrow(image), ncol(image))
}

# The tint of a cluster pixel is mostly the tint colour and only a quarter
# its grey, so that it stands apart from the photo's greys at every
# brightness; an even mix left dark cluster pixels on a light photo a dull
# shade close to the greys around them.
tinted_greys <- function(cluster.col, levels) {
  tint <- grDevices::col2rgb(cluster.col) / 255
  shade <- seq(0, 1, length.out = levels)
  grDevices::rgb(0.25 * shade + 0.75 * tint[1], 0.25 * shade + 0.75 * tint[2],
                 0.25 * shade + 0.75 * tint[3])
}

# The photo in grey with the cluster pixels tinted; nothing at all on a
# blank canvas without clusters (the device's background is the canvas).
draw_pixels <- function(x, image, clusters, cluster.col, W, H) {
  if (W * H == 0L || (is.null(image) && !clusters)) return(invisible())
  levels <- 256L
  index <- if (is.null(image)) matrix(levels, W, H) else grey_levels(image, levels)
  if (clusters) {
    for (v in x[["crackclusters"]]) {
      if (!length(v)) next
      at <- pixel_pairs(v)
      index[at] <- index[at] + levels
    }
  }
  raster <- isTRUE(grDevices::dev.capabilities("rasterImage")$rasterImage %in%
                   c("yes", "non-missing"))
  graphics::image(seq_len(H), seq_len(W), t(index),
                  col = c(grDevices::grey(seq(0, 1, length.out = levels)),
                          tinted_greys(cluster.col, levels)),
                  breaks = seq(0.5, 2 * levels + 0.5), add = TRUE, useRaster = raster)
}

draw_paths <- function(x, col, lwd) {
  for (v in x[["crackpaths"]]) {
    if (!length(v)) next
    xy <- pixel_pairs(v)
    graphics::lines(xy[, 2L], xy[, 1L], col = col, lwd = lwd)
  }
}

# A crack's start is a circle, its end a square, both filled in colours that
# neither the width classes nor the tints use and edged in the other one, so
# they stand out on dark and light photos alike.
draw_markers <- function(x, marker.col, cex) {
  ends <- path_ends(x)
  if (!nrow(ends)) return(invisible())
  graphics::points(ends$start_y, ends$start_x, pch = 21, bg = marker.col[1L],
                   col = marker.col[2L], cex = cex)
  graphics::points(ends$end_y, ends$end_x, pch = 22, bg = marker.col[2L],
                   col = marker.col[1L], cex = cex)
}

# Each crack's number beside its start, black on a white box so that it
# reads on any photo.  Only the `most` longest cracks get one, longest
# first, and only where its box overlaps no number placed before it and its
# start is in view; the others keep their marks.
draw_numbers <- function(x, cex, ids = seq_along(x[["crackpaths"]]), most = Inf) {
  ends <- path_ends(x, ids)
  if (!nrow(ends) || most < 1) return(invisible())
  size <- 0.8 * cex
  usr <- graphics::par("usr")
  labels <- as.character(ends$id)
  # up and to the right of the start marker, clear of it
  gap <- graphics::strwidth("0", cex = size)
  at_x <- ends$start_y + gap
  at_y <- ends$start_x + gap
  h <- graphics::strheight(labels, cex = size)
  box <- cbind(x0 = at_x - 0.2 * gap, y0 = at_y - 0.3 * h,
               x1 = at_x + graphics::strwidth(labels, cex = size) + 0.2 * gap,
               y1 = at_y + 1.3 * h)
  seen <- ends$start_y >= usr[1L] & ends$start_y <= usr[2L] &
          ends$start_x >= usr[3L] & ends$start_x <= usr[4L]
  placed <- integer()
  for (i in order(-ends$length, ends$id)) {
    if (length(placed) >= most) break
    if (seen[i] && !overlaps(box[i, ], box[placed, , drop = FALSE])) placed <- c(placed, i)
  }
  placed <- sort(placed)
  if (!length(placed)) return(invisible())
  graphics::rect(box[placed, "x0"], box[placed, "y0"], box[placed, "x1"], box[placed, "y1"],
                 col = "white", border = NA)
  graphics::text(at_x[placed], at_y[placed], labels = labels[placed], adj = c(0, 0),
                 cex = size, col = "black")
  invisible(ends$id[placed])
}

# Whether the box b (x0, y0, x1, y1) overlaps any row of `boxes`.
overlaps <- function(b, boxes) {
  any(b[["x0"]] < boxes[, "x1"] & boxes[, "x0"] < b[["x1"]] &
      b[["y0"]] < boxes[, "y1"] & boxes[, "y0"] < b[["y1"]])
}

# The first and last pixel of every path, in the order of the cracks, with
# the cracks' numbers (`ids`, one per path) and lengths.
path_ends <- function(x, ids = seq_along(x[["crackpaths"]])) {
  keep <- lengths(x[["crackpaths"]]) > 0L
  paths <- x[["crackpaths"]][keep]
  if (!length(paths))
    return(data.frame(start_x = integer(), start_y = integer(), end_x = integer(),
                      end_y = integer(), id = integer(), length = double()))
  first <- vapply(paths, function(v) v[1:2], integer(2))
  last <- vapply(paths, function(v) v[length(v) - 1:0], integer(2))
  lens <- as.double(x[["cracks"]])[6L * (seq_along(keep) - 1L) + 1L]
  data.frame(start_x = first[1L, ], start_y = first[2L, ],
             end_x = last[1L, ], end_y = last[2L, ], id = as.integer(ids[keep]),
             length = lens[keep])
}

# The picture to draw under the cracks: the photo as it was read when the
# analysis ran on a flattened copy of it, else the analysed image.  A
# result that a batch kept without its image reads it from its file again.
shown_image <- function(x) {
  photo <- attr(x, "photo")
  if (!is.null(photo)) return(photo)
  image <- attr(x, "image")
  file <- attr(x, "file")
  if (is.null(image) && is.character(file) && length(file) == 1L && !is.na(file) &&
      file.exists(file))
    image <- tryCatch(read_image(file), error = function(e) NULL)
  image
}

# what = "evidence": the photo with the result beside the detector's
# evidence, the image the analysis ran on (darker where the response is
# stronger, the rejected candidates lifted to the surface's level).
plot_evidence <- function(x, what, ...) {
  if (!identical(what, "evidence"))
    stop("'what' must be \"photo\" or \"evidence\"", call. = FALSE)
  if (is.null(attr(x, "detector")) || is.null(attr(x, "image")))
    stop("what = \"evidence\" needs a result of threshold = \"auto\" with keep.image = TRUE: ",
         "the detector's evidence is its kept image", call. = FALSE)
  old <- graphics::par(mfrow = c(1L, 2L))
  on.exit(graphics::par(old))
  plot.quarnel(x, main = "photo", ...)
  plot.quarnel(x, image = attr(x, "image"), main = "evidence", ...)
  invisible(x)
}
