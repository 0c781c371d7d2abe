# Methods for the result of quarnel().  They read the native list and the
# attributes "grid", "params" and "image"; none of them changes the object.

crack_columns <- c("length", "size", "start_x", "start_y", "end_x", "end_y")

crack_table <- function(x) {
  v <- x[["cracks"]]
  n <- length(v) %/% 6L
  m <- matrix(v, ncol = 6L, byrow = TRUE)
  out <- list(length = m[, 1L])
  for (j in 2:6) out[[crack_columns[j]]] <- as.integer(m[, j])
  out
}

format_params <- function(p) {
  sprintf("threshold %s, alpha %s, beta %s, minSize %s",
          format(p$threshold), format(p$alpha), format(p$beta), format(p$minSize))
}

format_grid <- function(x) {
  g <- attr(x, "grid")
  sprintf("%d x %d grid (W rows x H columns)", g[["W"]], g[["H"]])
}

print.quarnel <- function(x, ...) {
  t <- crack_table(x)
  n <- length(t$length)
  cat(sprintf("quarnel: %d %s in a %s\n", n, if (n == 1L) "crack" else "cracks", format_grid(x)))
  if (n > 0L) {
    i <- which.max(t$length)
    cat(sprintf("longest: %s pixels, from (%d, %d) to (%d, %d), cluster of %d pixels\n",
                format(t$length[i], digits = 6), t$start_x[i], t$start_y[i],
                t$end_x[i], t$end_y[i], t$size[i]))
  }
  cat(format_params(attr(x, "params")), "\n", sep = "")
  invisible(x)
}

summary.quarnel <- function(object, ...) {
  t <- crack_table(object)
  dist <- function(v) {
    v <- as.double(v)
    if (length(v) == 0L) return(stats::setNames(rep(NA_real_, 6L), quantile_names))
    q <- stats::quantile(v, c(0, 0.25, 0.5), names = FALSE)
    r <- stats::quantile(v, c(0.75, 1), names = FALSE)
    stats::setNames(c(q, mean(v), r), quantile_names)
  }
  structure(
    list(cracks = length(t$length),
         total_length = sum(t$length),
         clustered_pixels = sum(as.double(t$size)),
         distribution = rbind(length = dist(t$length), size = dist(t$size)),
         grid = attr(object, "grid"),
         params = attr(object, "params")),
    class = "summary.quarnel")
}

quantile_names <- c("Min.", "1st Qu.", "Median", "Mean", "3rd Qu.", "Max.")

print.summary.quarnel <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat(sprintf("quarnel: %d %s in a %d x %d grid (W rows x H columns)\n", x$cracks,
              if (x$cracks == 1L) "crack" else "cracks", x$grid[["W"]], x$grid[["H"]]))
  cat(format_params(x$params), "\n", sep = "")
  if (x$cracks > 0L) {
    cat(sprintf("total crack length %s pixels; %s pixels in the reported clusters\n\n",
                format(x$total_length, digits = digits), format(x$clustered_pixels)))
    print(signif(x$distribution, digits), ...)
  }
  invisible(x)
}

as.data.frame.quarnel <- function(x, row.names = NULL, optional = FALSE, ...) {
  t <- crack_table(x)
  if (is.null(row.names)) {
    row.names <- seq_along(t$length)
  } else if (length(row.names) != length(t$length) || anyDuplicated(row.names) || anyNA(row.names)) {
    stop(sprintf("'row.names' must be NULL or %d distinct names, one per crack",
                 length(t$length)), call. = FALSE)
  }
  structure(t, class = "data.frame", row.names = row.names)
}

# Draws the analysed image as the photo looks: the grid's first index is the
# picture row counted from the bottom, so matrix row 1 is at the bottom and
# column 1 at the left.  Cluster pixels are tinted by mixing colours into the
# palette rather than with transparency, which not every device draws.
plot.quarnel <- function(x, image = attr(x, "image"), clusters = is.null(image),
                         col = "red", cluster.col = "orange", lwd = 2, cex = 1,
                         main = NULL, xlab = "y (matrix column)", ylab = "x (matrix row)",
                         axes = TRUE, widths = FALSE, ...) {
  g <- attr(x, "grid")
  W <- g[["W"]]
  H <- g[["H"]]
  if (!is.null(image)) {
    if (!(is.numeric(image) || is.logical(image)) || length(image) < W * H)
      stop(sprintf("'image' must be a numeric matrix of %d x %d grey values", W, H),
           call. = FALSE)
    image <- matrix(as.double(as.vector(image))[seq_len(W * H)], nrow = W, ncol = H)
  }
  if (!is.logical(clusters) || length(clusters) != 1L || is.na(clusters))
    stop("'clusters' must be TRUE or FALSE", call. = FALSE)
  if (!is.logical(widths) || length(widths) != 1L || is.na(widths))
    stop("'widths' must be TRUE or FALSE", call. = FALSE)
  n <- length(x[["crackpaths"]])
  if (is.null(main)) main <- sprintf("%d %s", n, if (n == 1L) "crack" else "cracks")

  graphics::plot.new()
  graphics::plot.window(xlim = c(0.5, max(H, 1) + 0.5), ylim = c(0.5, max(W, 1) + 0.5),
                        xaxs = "i", yaxs = "i", asp = 1)
  if (W * H > 0L) {
    levels <- 256L
    index <- matrix(1L, W, H)
    if (!is.null(image)) {
      finite <- image[is.finite(image)]
      # grey values of a photo are shown as they are; other scales are stretched
      rng <- if (!length(finite)) c(0, 1)
             else if (all(finite >= 0 & finite <= 255)) c(0, 255)
             else range(finite)
      span <- if (diff(rng) > 0) diff(rng) else 1
      clamped <- pmin(pmax(image, rng[1L]), rng[2L])
      index[] <- 1L + as.integer(round((levels - 1L) * (clamped - rng[1L]) / span))
      index[is.na(index)] <- 1L
    } else {
      index[] <- levels
    }
    if (clusters) {
      for (v in x[["crackclusters"]]) {
        if (!length(v)) next
        at <- cbind(v[c(TRUE, FALSE)], v[c(FALSE, TRUE)])
        index[at] <- index[at] + levels
      }
    }
    greys <- grDevices::grey(seq(0, 1, length.out = levels))
    tint <- grDevices::col2rgb(cluster.col) / 255
    shade <- seq(0, 1, length.out = levels)
    tinted <- grDevices::rgb(0.5 * shade + 0.5 * tint[1], 0.5 * shade + 0.5 * tint[2],
                             0.5 * shade + 0.5 * tint[3])
    raster <- isTRUE(grDevices::dev.capabilities("rasterImage")$rasterImage %in%
                     c("yes", "non-missing"))
    graphics::image(seq_len(H), seq_len(W), t(index), col = c(greys, tinted),
                    breaks = seq(0.5, 2 * levels + 0.5), add = TRUE, useRaster = raster)
  }
  if (widths) draw_width_paths(x, lwd = lwd, cex = cex, col = col)
  else for (v in x[["crackpaths"]]) {
    if (!length(v)) next
    rows <- v[c(TRUE, FALSE)]
    cols <- v[c(FALSE, TRUE)]
    graphics::lines(cols, rows, col = col, lwd = lwd)
    graphics::points(cols[1L], rows[1L], pch = 19, col = col, cex = cex)
    graphics::points(cols[length(cols)], rows[length(rows)], pch = 15, col = col, cex = cex)
  }
  if (axes) {
    # at the image's edges, which the aspect ratio moves away from the plot region's
    ticks <- function(n) {
      at <- pretty(c(1, n))
      at[at >= 0 & at <= n + 0.5]
    }
    graphics::axis(1, at = ticks(max(H, 1)), pos = 0.5)
    graphics::axis(2, at = ticks(max(W, 1)), pos = 0.5)
  }
  graphics::rect(0.5, 0.5, max(H, 1) + 0.5, max(W, 1) + 0.5)
  graphics::title(main = main, xlab = xlab, ylab = ylab, ...)
  invisible(x)
}
