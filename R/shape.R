# The shape measures' helpers: the principal axis of pixel sets and the
# length of a path along its smoothed centre line, for all cracks at once.

# Angle in degrees of each pixel set's principal axis, counter-clockwise
# from the column axis with rows counted upward (read_bmp()'s layout), in
# [0, 180); NA for a set of fewer than two pixels.
principal_axis <- function(lines) {
  n <- length(lines)
  points <- lengths(lines) %/% 2L
  group <- rep.int(seq_len(n), points)
  at <- pixel_pairs(as.double(unlist(lines, use.names = FALSE)))
  mean_of <- function(v) sum_by(v, group, n) / points
  du <- at[, 1L] - mean_of(at[, 1L])[group]
  dr <- at[, 2L] - mean_of(at[, 2L])[group]
  angle <- 0.5 * atan2(2 * mean_of(du * dr), mean_of(dr^2) - mean_of(du^2)) * 180 / pi
  angle <- angle %% 180
  angle[points < 2L] <- NA_real_
  angle
}

# Every path's length along the polyline through every stride-th pixel and
# its last: the staircase of a digital line (steps of 1 and sqrt(2), up to
# 8 % long) and the corner-to-corner runs of a path in a wide crack are
# smoothed away, a curve much wider than the stride is followed.
smooth_length <- function(paths, stride) {
  n <- length(paths)
  points <- lengths(paths) %/% 2L
  if (!n || !sum(points)) return(numeric(n))
  group <- rep.int(seq_len(n), points)
  step <- sequence(points)
  keep <- (step - 1L) %% stride[group] == 0L | step == points[group]
  at <- pixel_pairs(as.double(unlist(paths, use.names = FALSE)))[keep, , drop = FALSE]
  g <- group[keep]
  m <- length(g)
  if (m < 2L) return(numeric(n))
  same <- g[-1L] == g[-m]
  d <- sqrt(rowSums((at[-1L, , drop = FALSE] - at[-m, , drop = FALSE])^2))[same]
  sum_by(d, g[-1L][same], n)
}

# The smoothing stride of each crack: 4 pixels, or about its width (its
# pixels over its path length) where it is wider, since a path in a wide
# crack turns within the width.
smoothing_stride <- function(cracks) {
  width <- ifelse(cracks[, 1L] > 0, cracks[, 2L] / cracks[, 1L], 1)
  as.integer(pmax(4, round(width)))
}
