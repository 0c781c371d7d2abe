# The pixel score of the detector benches: a reported pixel is right when a
# drawn crack pixel lies in the 5 x 5 square around it, and the other way
# round for recall.

# Marks every pixel whose 5 x 5 square holds a TRUE pixel.
near_square <- function(mask) {
  out <- mask
  r <- nrow(mask); c <- ncol(mask)
  for (dx in -2:2) for (dy in -2:2) {
    if (dx == 0 && dy == 0) next
    sr <- max(1, 1 - dx):min(r, r - dx)
    sc <- max(1, 1 - dy):min(c, c - dy)
    out[sr + dx, sc + dy] <- out[sr + dx, sc + dy] | mask[sr, sc]
  }
  out
}
score <- function(reported, truth) {
  n_rep <- sum(reported); n_true <- sum(truth)
  if (n_true == 0) return(c(precision = as.numeric(n_rep == 0), recall = 1,
                            f1 = as.numeric(n_rep == 0)))
  if (n_rep == 0) return(c(precision = 0, recall = 0, f1 = 0))
  p <- sum(reported & near_square(truth)) / n_rep
  r <- sum(truth & near_square(reported)) / n_true
  c(precision = p, recall = r, f1 = if (p + r > 0) 2 * p * r / (p + r) else 0)
}
