# Small helpers that several files share.

# The pixels of a path or cluster (a vector x1, y1, x2, y2, ...) as a
# two-column matrix with x in column 1 and y in column 2: ready to index a
# W x H matrix, and its columns are the points to draw (y across, x up).
# unlist() of no paths gives NULL, which is no pixel, not an error.
pixel_pairs <- function(v) matrix(if (is.null(v)) integer(0) else v, ncol = 2L, byrow = TRUE)

# "W x H grid (W rows x H columns)" for a grid attribute c(W = , H = ).
grid_text <- function(g) {
  sprintf("%d x %d grid (W rows x H columns)", g[["W"]], g[["H"]])
}

# R gives a large vector's memory back only when its collector runs, which
# it does once its heap has grown by a share of itself; between the stages
# of a large photo (the decoder's pixels, the detector's work arrays) one
# collection keeps the next stage from standing on the last one's garbage.
# A collection takes tens of milliseconds, which small images are spared;
# full = FALSE collects only what was made since the last one, in a few.
collect_garbage <- function(pixels, full = TRUE) {
  if (pixels >= 2^22) invisible(gc(full = full))
  invisible()
}
