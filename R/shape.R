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

# Every path's length along its smoothed centre line, and the distance
# between that line's ends: the path's points are averaged over a window of
# `half` steps either side (shortened at the ends), then joined every fourth
# point and the last.  The staircase of a digital line (steps of 1 and
# sqrt(2), up to 8 % long) and the hooks of a path that hugs one edge of a
# wide crack and turns to a corner at its end are smoothed away; a curve
# much wider than the window is followed.
smooth_path <- function(paths, half) {
  n <- length(paths)
  points <- lengths(paths) %/% 2L
  out <- list(length = numeric(n), chord = numeric(n))
  if (!n || !sum(points)) return(out)
  group <- rep.int(seq_len(n), points)
  step <- sequence(points)
  offset <- cumsum(c(0L, points))[group]
  h <- half[group]
  lo <- pmax(1L, step - h)
  hi <- pmin(points[group], step + h)
  at <- pixel_pairs(as.double(unlist(paths, use.names = FALSE)))
  mean_over <- function(v) {
    cs <- c(0, cumsum(v))
    (cs[offset + hi + 1L] - cs[offset + lo]) / (hi - lo + 1L)
  }
  sm <- cbind(mean_over(at[, 1L]), mean_over(at[, 2L]))
  first <- offset[!duplicated(group)] + 1L
  last <- cumsum(points)[points > 0]
  has <- points > 0
  out$chord[has] <- sqrt(rowSums((sm[last, , drop = FALSE] - sm[first, , drop = FALSE])^2))
  keep <- (step - 1L) %% 4L == 0L | step == points[group]
  sm <- sm[keep, , drop = FALSE]
  g <- group[keep]
  m <- length(g)
  if (m < 2L) return(out)
  same <- g[-1L] == g[-m]
  d <- sqrt(rowSums((sm[-1L, , drop = FALSE] - sm[-m, , drop = FALSE])^2))[same]
  out$length <- sum_by(d, g[-1L][same], n)
  out
}

# The smoothing window of each crack: about half its width (its pixels over
# its path length) either side, at least 2 steps: a path moved onto the
# centre line steps back and forth where it passes a junction.
smoothing_half <- function(cracks) {
  width <- ifelse(cracks[, 1L] > 0, cracks[, 2L] / cracks[, 1L], 1)
  as.integer(pmax(2, round(width / 2)))
}
