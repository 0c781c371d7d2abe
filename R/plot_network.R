# Draws each crack's network over a plot.quarnel() canvas: the branches in a
# second colour, or coloured by their mean width in the user's unit, twice as
# wide as the paths and drawn below them, so that a path shows inside the
# branch it runs along and the side branches show beside it.
draw_network <- function(x, pixel_size = 1, by_width = FALSE, col = "deepskyblue", lwd = 2) {
  net <- network_table(x, check_pixel_size(pixel_size))
  pixels <- attr(net, "pixels")
  if (!length(pixels)) return(invisible())
  colours <- rep(col, length(pixels))
  if (by_width) {
    # the classes of the paths' legend (draw_width_paths); a branch beyond
    # them takes the nearest class
    paths <- unlist(attr(crack_widths(x, pixel_size = pixel_size), "profiles"), use.names = FALSE)
    paths <- paths[!is.na(paths)]  # a bridge has no width
    breaks <- width_breaks(if (length(paths)) paths else net$mean_width, pixel_size)
    palette <- width_palette(length(breaks) - 1L)
    colours <- palette[findInterval(net$mean_width, breaks, rightmost.closed = TRUE,
                                    all.inside = TRUE)]
  }
  for (k in seq_along(pixels)) {
    at <- pixel_pairs(pixels[[k]])
    graphics::lines(at[, 2L], at[, 1L], col = colours[k], lwd = 2 * lwd)
  }
  invisible()
}
