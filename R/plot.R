# Draws the analysed image as the photo looks: the grid's first index is the
# picture row counted from the bottom, so matrix row 1 is at the bottom and
# column 1 at the left.  Cluster pixels are tinted by mixing colours into the
# palette rather than with transparency, which not every device draws.  The
# default tint, violet, is a hue that neither the width classes (blue to
# red) nor the network's sky blue use, and stays clear of every grey.
plot.quarnel <- function(x, image = shown_image(x), clusters = is.null(image),
                         col = "red", cluster.col = "#A020FF",
                         lwd = NULL, cex = NULL,
                         main = NULL, xlab = "y (matrix column)", ylab = "x (matrix row)",
                         axes = TRUE, widths = FALSE, network = FALSE, numbers = TRUE,
                         marker.col = c("white", "black"), pixel_size = NULL, unit = NULL,
                         legend = "topright", what = "photo", ...) {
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
  if (is.null(lwd)) lwd <- default_lwd(W, H)
  if (is.null(cex)) cex <- max(1, lwd / 2)
  check_positive(lwd, "lwd", or_null = TRUE, finite = FALSE)
  check_positive(cex, "cex", or_null = TRUE, finite = FALSE)
  if (length(marker.col) != 2L)
    stop("'marker.col' must be two colours: the start's and the end's", call. = FALSE)
  if (!is.null(pixel_size) && !widths)
    stop("'pixel_size' is used by the width legend only: give it with widths = TRUE",
         call. = FALSE)
  legend_anchor(legend, W, H)  # refused before anything is drawn
  n <- length(x[["crackpaths"]])
  if (is.null(main)) main <- sprintf("%d %s", n, if (n == 1L) "crack" else "cracks")

  graphics::plot.new()
  graphics::plot.window(xlim = c(0.5, max(H, 1) + 0.5), ylim = c(0.5, max(W, 1) + 0.5),
                        xaxs = "i", yaxs = "i", asp = 1)
  draw_pixels(x, image, clusters, cluster.col, W, H)
  if (network)
    draw_network(x, if (is.null(pixel_size)) 1 else pixel_size, widths, lwd = lwd)
  if (widths) {
    draw_width_paths(x, lwd = lwd, pixel_size = if (is.null(pixel_size)) 1 else pixel_size,
                     unit = if (is.null(pixel_size)) "pixels" else unit, legend = legend)
  } else {
    draw_paths(x, col = col, lwd = lwd)
  }
  draw_markers(x, marker.col, cex)
  if (numbers) draw_numbers(x, cex)
  if (axes) draw_axes(W, H, top)
  graphics::rect(0.5, 0.5, max(H, 1) + 0.5, max(W, 1) + 0.5)
  graphics::title(main = main, xlab = xlab, ylab = ylab, ...)
  invisible(x)
}

# Paths of a fixed width vanish on a large image shrunk to the device: the
# width grows with the image.  Below 2 an antialiased path takes on the
# colour of the tint beneath it.
default_lwd <- function(W, H) max(2, min(W, H) / 400)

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
# reads on any photo.
draw_numbers <- function(x, cex) {
  ends <- path_ends(x)
  if (!nrow(ends)) return(invisible())
  size <- 0.8 * cex
  labels <- as.character(seq_len(nrow(ends)))
  # up and to the right of the start marker, clear of it
  gap <- graphics::strwidth("0", cex = size)
  at_x <- ends$start_y + gap
  at_y <- ends$start_x + gap
  w <- graphics::strwidth(labels, cex = size)
  h <- graphics::strheight(labels, cex = size)
  graphics::rect(at_x - 0.2 * gap, at_y - 0.3 * h, at_x + w + 0.2 * gap, at_y + 1.3 * h,
                 col = "white", border = NA)
  graphics::text(at_x, at_y, labels = labels, adj = c(0, 0), cex = size, col = "black")
}

# The first and last pixel of every path, in the order of the cracks.
path_ends <- function(x) {
  paths <- Filter(length, x[["crackpaths"]])
  if (!length(paths))
    return(data.frame(start_x = integer(), start_y = integer(), end_x = integer(),
                      end_y = integer()))
  first <- vapply(paths, function(v) v[1:2], integer(2))
  last <- vapply(paths, function(v) v[length(v) - 1:0], integer(2))
  data.frame(start_x = first[1L, ], start_y = first[2L, ],
             end_x = last[1L, ], end_y = last[2L, ])
}

# At the image's edges, which the aspect ratio moves away from the plot
# region's.
# Rows are numbered as in the image that was given.
draw_axes <- function(W, H, top = FALSE) {
  ticks <- function(n) {
    at <- pretty(c(1, n))
    at[at >= 0 & at <= n + 0.5]
  }
  graphics::axis(1, at = ticks(max(H, 1)), pos = 0.5)
  rows <- ticks(max(W, 1))
  at <- if (top) max(W, 1) + 1 - rows else rows
  graphics::axis(2, at = at, labels = rows, pos = 0.5)
}

# Where the legend's corner goes: at the image's own corner, wherever the
# device puts the frame.  NULL or FALSE: no legend.
legend_anchor <- function(position, W, H) {
  if (is.null(position) || identical(position, FALSE)) return(NULL)
  corners <- c("topright", "topleft", "bottomright", "bottomleft")
  if (!is.character(position) || length(position) != 1L || !position %in% corners)
    stop("'legend' must be one of \"", paste(corners, collapse = "\", \""),
         "\", or FALSE", call. = FALSE)
  right <- grepl("right", position)
  top <- grepl("top", position)
  list(x = if (right) max(H, 1) + 0.5 else 0.5, y = if (top) max(W, 1) + 0.5 else 0.5,
       xjust = as.numeric(right), yjust = as.numeric(top))
}

# The picture to draw under the cracks: the photo as it was read when the
# analysis ran on a flattened copy of it, else the analysed image.
shown_image <- function(x) {
  photo <- attr(x, "photo")
  if (!is.null(photo)) photo else attr(x, "image")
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
