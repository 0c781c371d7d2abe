# Times crack_widths() on clusters of known shape, and on the road-like
# benchmark image when its analysis is at hand.
#
#   Rscript bench/widths.R            # synthetic clusters only
#   Rscript bench/widths.R --road     # also analyses the bench's road-like image
#
# Run from the repository root; the road image is drawn by bench/images.R.
# The clusters are given by hand with a path of our choosing, so that only
# the width measurement is timed, not the analysis.
suppressPackageStartupMessages(library(quarnel))

one_crack <- function(inside, path) {
  cl <- which(inside, arr.ind = TRUE)
  list(crackpaths = list(as.integer(t(path))),
       cracks = c(nrow(path) - 1, nrow(cl), path[1, ], path[nrow(path), ]),
       crackclusters = list(as.integer(t(cl))))
}

disc <- function(n, r) {
  m <- matrix(FALSE, n, n)
  m[(row(m) - (n + 1) / 2)^2 + (col(m) - (n + 1) / 2)^2 <= r^2] <- TRUE
  m
}

cases <- list()
cases$disc_10k <- one_crack(disc(121, 56.5), cbind(61, 5:117))
thin <- matrix(FALSE, 7, 20000)
thin[2:6, ] <- TRUE
cases$band_5x20000 <- one_crack(thin, cbind(4, 1:20000))
square <- matrix(TRUE, 1000, 1000)
cases$square_1000_diagonal <- one_crack(square, cbind(1:1000, 1:1000))
tail <- matrix(FALSE, 1000, 3000)
tail[(row(tail) - 500)^2 + (col(tail) - 500)^2 <= 490^2] <- TRUE
tail[500, ] <- TRUE
cases$disc_with_tail_rows <- one_crack(tail, cbind(500, 1:3000))
cases$disc_with_tail_columns <- one_crack(t(tail), cbind(1:3000, 500))

if ("--road" %in% commandArgs(trailingOnly = TRUE)) {
  source(file.path("bench", "images.R"))
  road <- road_case()
  t_analysis <- system.time(
    cases$road <- quarnel(road$image, threshold = road$threshold, alpha = road$alpha,
                          beta = road$beta, minSize = road$minSize, quiet = TRUE))
  cat(sprintf("road image analysis: %.2f s\n", t_analysis[["elapsed"]]))
}

rows <- lapply(names(cases), function(name) {
  x <- cases[[name]]
  reps <- 5
  t <- system.time(for (i in seq_len(reps)) w <- crack_widths(x))[["elapsed"]] / reps
  data.frame(case = name, cluster_pixels = sum(lengths(x$crackclusters)) / 2,
             path_pixels = sum(lengths(x$crackpaths)) / 2, max_width = max(w$max_width),
             seconds = round(t, 4))
})
print(do.call(rbind, rows), row.names = FALSE)
