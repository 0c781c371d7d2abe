# What part of the picture plot.quarnel() shows, and the axes that say
# where it is.  Positions on the canvas are the picture's: a pixel of
# column j and row i (counted from the bottom) has its centre at (j, i).
# With a pixel size the axes, xlim and ylim are in the user's unit,
# measured from the picture's bottom left corner.

# The image's extent on the canvas: x from, x to, y from, y to.
image_box <- function(W, H) c(0.5, max(H, 1) + 0.5, 0.5, max(W, 1) + 0.5)

# The crack to show alone, or all of them (NULL: every crack).
shown_cracks <- function(crack, n) {
  if (is.null(crack)) return(seq_len(n))
  if (!is.numeric(crack) || length(crack) != 1L || is.na(crack) || crack != trunc(crack) ||
      crack < 1 || crack > n)
    stop(sprintf("'crack' must be NULL or the number of one crack, from 1 to %d", n),
         call. = FALSE)
  as.integer(crack)
}

# The result with only the given cracks, for drawing.
only_cracks <- function(x, ids) {
  keep <- c("crackpaths", "crackclusters")
  for (name in keep) x[[name]] <- x[[name]][ids]
  x[["cracks"]] <- x[["cracks"]][as.vector(outer(1:6, 6L * (ids - 1L), `+`))]
  if (!is.null(attr(x, "bridged"))) attr(x, "bridged") <- attr(x, "bridged")[ids]
  x
}

# The canvas ranges: the whole image, the one crack's surroundings, or the
# user's xlim and ylim (in the axes' unit), each on its own.
plot_view <- function(x, crack, xlim, ylim, pixel_size, W, H) {
  box <- image_box(W, H)
  view <- list(x = box[1:2], y = box[3:4])
  if (!is.null(crack)) {
    at <- rbind(pixel_pairs(x[["crackclusters"]][[crack]]), pixel_pairs(x[["crackpaths"]][[crack]]))
    if (nrow(at)) {
      margin <- max(5, 0.15 * diff(range(at[, 2L])), 0.15 * diff(range(at[, 1L])))
      view$x <- range(at[, 2L]) + c(-1, 1) * margin
      view$y <- range(at[, 1L]) + c(-1, 1) * margin
    }
  }
  to_canvas <- function(v) if (is.null(pixel_size)) v else v / pixel_size + 0.5
  if (!is.null(xlim)) view$x <- to_canvas(check_lim(xlim, "xlim"))
  if (!is.null(ylim)) view$y <- to_canvas(check_lim(ylim, "ylim"))
  view
}

check_lim <- function(lim, name) {
  if (!is.numeric(lim) || length(lim) != 2L || any(!is.finite(lim)) || lim[1L] == lim[2L])
    stop(sprintf("'%s' must be NULL or two different finite numbers", name), call. = FALSE)
  as.double(lim)
}

# Picture terms: columns to the right, rows upward; or lengths in the unit.
axis_labels <- function(pixel_size, unit) {
  if (is.null(pixel_size))
    return(c(x = "column (pixels, to the right)", y = "row (pixels, upward)"))
  u <- if (is.null(unit)) "pixel_size units" else unit
  c(x = sprintf("x (%s, to the right)", u), y = sprintf("y (%s, upward)", u))
}

# At the image's edges, or at the plot region's where a zoom cuts them off;
# ticks at round values in the axes' unit.
# Rows are numbered as in the image that was given (`top`: row 1 at the top).
draw_axes <- function(W, H, pixel_size = NULL, cex = 1, top = FALSE) {
  usr <- graphics::par("usr")
  box <- image_box(W, H)
  scale <- if (is.null(pixel_size)) 1 else pixel_size
  side <- function(s, from, to, pos, pixels) {
    lo <- max(from, box[2L * pixels - 1L])
    hi <- min(to, box[2L * pixels])
    if (hi <= lo) return(invisible())
    if (is.null(pixel_size)) {
      at <- pretty(c(lo, hi))
      at <- at[at >= lo & at <= hi]
      labels <- if (top && s == 2L) max(W, 1) + 1 - at else at
      graphics::axis(s, at = at, labels = labels, pos = pos, cex.axis = cex)
    } else {
      values <- pretty(c(lo - 0.5, hi - 0.5) * scale)
      at <- values / scale + 0.5
      keep <- at >= lo & at <= hi
      graphics::axis(s, at = at[keep], labels = format(values[keep]), pos = pos,
                     cex.axis = cex)
    }
  }
  side(1L, usr[1L], usr[2L], max(usr[3L], box[3L]), 1L)
  side(2L, usr[3L], usr[4L], max(usr[1L], box[1L]), 2L)
}

# A bar of a round length in the unit, about a fifth of the view's width,
# at the bottom left of the image in view, white with a black edge so that
# it reads on any photo.
draw_scale_bar <- function(pixel_size, unit, lwd, cex, W, H) {
  usr <- graphics::par("usr")
  box <- image_box(W, H)
  left <- max(usr[1L], box[1L])
  right <- min(usr[2L], box[2L])
  bottom <- max(usr[3L], box[3L])
  top <- min(usr[4L], box[4L])
  if (right <= left || top <= bottom) return(invisible())
  wanted <- (right - left) * pixel_size / 5
  nice <- c(1, 2, 5, 10)
  e <- 10^floor(log10(wanted))
  length_unit <- max(nice[nice * e <= wanted]) * e
  bar <- length_unit / pixel_size
  pad <- 0.04 * (right - left)
  x0 <- left + pad
  y0 <- bottom + pad
  label <- paste(format(length_unit), if (is.null(unit)) "units" else unit)
  graphics::segments(x0, y0, x0 + bar, y0, col = "black", lwd = lwd + 2, lend = 1)
  graphics::segments(x0, y0, x0 + bar, y0, col = "white", lwd = lwd, lend = 1)
  graphics::text(x0 + bar / 2, y0 + graphics::strheight("M", cex = 0.8 * cex), labels = label,
                 adj = c(0.5, 0), cex = 0.8 * cex, col = "black")
  invisible(length_unit)
}
