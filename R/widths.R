# Crack width along each crack's path.  The default is the mean
# perpendicular chord, which reads a digitised band of width w as w at every
# angle; the local thickness of the cluster stays available.

width_methods <- c("chord", "thickness")

# One row per crack; the per-pixel widths along each path are the attribute
# "profiles".
crack_widths <- function(x, pixel_size = 1, method = c("chord", "thickness"), unit = NULL) {
  # The bare list of the native call is taken as well: the widths need
  # nothing of what the class adds.
  check_result(x, needs = character())
  unit <- table_unit(unit, !missing(pixel_size))
  pixel_size <- check_pixel_size(pixel_size)
  method <- check_method(method)
  measured <- .Call("quarnel_measure_widths", x$crackpaths, x$crackclusters,
                    match(method, width_methods), PACKAGE = "quarnel")
  measured <- widths_without_bridges(x, measured, method)
  profiles <- measured$profiles
  if (pixel_size != 1) profiles <- lapply(profiles, `*`, pixel_size)

  cracks <- matrix(x$cracks, ncol = 6L, byrow = TRUE)
  len <- cracks[, 1L]
  size <- cracks[, 2L]
  # bridges are left out of the area width as well
  bridged <- bridged_share(x, length(len))
  size <- size - bridged$size
  len <- len - bridged$length
  # A crack of length 0 is a single pixel: it has an area but no length to
  # spread it over.
  area_width <- ifelse(len > 0, size / len, NA_real_)
  result <- data.frame(
    crack = seq_along(profiles),
    with_px(list(length = cracks[, 1L], mean_width = measured$mean, median_width = measured$median,
                 max_width = measured$max, area_width = area_width), pixel_size)
  )
  result <- as_crack_table(result, unit, pixel_size)
  attr(result, "profiles") <- profiles
  attr(result, "method") <- method
  result
}

check_method <- function(method) {
  if (identical(method, width_methods)) return("chord")
  if (!is.character(method) || length(method) != 1L || !(method %in% width_methods))
    stop("'method' must be \"chord\" or \"thickness\"", call. = FALSE)
  method
}

# Draws every path of `x` on a dark edge with each step coloured by the
# local width there (the mean of the widths at its two ends), and gives the
# classes, in `unit` (the widths times `pixel_size`), for the legend, which
# is drawn at the image corner `legend` unless that is FALSE.
# plot.quarnel() draws the markers, numbers and legends over it.
draw_width_paths <- function(x, lwd, pixel_size = 1, unit = "pixels", legend = "topright") {
  g <- attr(x, "grid")
  profiles <- attr(crack_widths(x, pixel_size = pixel_size), "profiles")
  all <- unlist(profiles, use.names = FALSE)
  all <- all[!is.na(all)]  # a bridge has no width
  if (!length(all)) return(invisible())
  breaks <- width_breaks(all, pixel_size)
  palette <- width_palette(length(breaks) - 1L)
  colour_of <- function(w)
    palette[findInterval(w, breaks, rightmost.closed = TRUE, all.inside = TRUE)]
  for (k in seq_along(profiles)) {
    xy <- pixel_pairs(x[["crackpaths"]][[k]])
    if (nrow(xy) > 1L)
      graphics::lines(xy[, 2L], xy[, 1L], col = width_outline, lwd = lwd + 2)
  }
  for (k in seq_along(profiles)) {
    xy <- pixel_pairs(x[["crackpaths"]][[k]])
    rows <- xy[, 1L]
    cols <- xy[, 2L]
    w <- profiles[[k]]
    m <- length(rows)
    if (m > 1L)
      graphics::segments(cols[-m], rows[-m], cols[-1L], rows[-1L],
                         col = colour_of((w[-m] + w[-1L]) / 2), lwd = lwd)
  }
  classes <- list(palette = palette,
                  labels = paste(format(breaks[-length(breaks)]), "-", format(breaks[-1L])),
                  title = if (is.null(unit)) "width" else sprintf("width (%s)", unit))
  if (!isFALSE(legend))
    draw_legends(legend, classes, image_box(g[["W"]], g[["H"]]), lwd = lwd, cex = 1,
                 col = NA, widths = TRUE, network = FALSE, clusters = FALSE,
                 cluster.col = NA, marker.col = c("white", "black"))
  invisible(classes)
}

# Legend classes: whole pixels while they are few, rounder ones for wide
# cracks or for widths in the user's unit.  The paths and the network's
# branches are coloured by the same classes.
width_breaks <- function(all, pixel_size = 1) {
  if (pixel_size == 1) {
    breaks <- seq(floor(min(all)), ceiling(max(all)))
    if (length(breaks) < 2L) breaks <- c(breaks, breaks + 1)
    if (length(breaks) <= 9L) return(breaks)
  }
  breaks <- pretty(all, n = 7L)
  if (length(breaks) < 2L) breaks <- c(breaks, breaks + diff(range(c(all, 0, 1))))
  breaks
}
