# How near the path searches come to their work bound on realistic inputs:
# for each case, the most entries one search popped per step of its
# cluster (the quick bound is 64; past it the cluster is tried again within
# 1000 times its normal work) and whether a cluster was recomputed with
# falling float costs.  Run from the repository root with the package
# installed:  Rscript bench/work_bound.R
library(quarnel)
source(file.path("tests", "testthat", "helper-images.R"))

peak <- function() .Call("quarnel_search_work_peak", PACKAGE = "quarnel")

cases <- list()
add <- function(name, img, threshold = 100, alpha = 0.01, beta = 0.1)
  cases[[name]] <<- list(img = img, threshold = threshold, alpha = alpha, beta = beta)
noisy <- function(n) stats::runif(n, 0, 95)
for (steps in c(500, 1500)) {
  side <- 80 + steps %/% 6
  thin <- with_seed(steps, paint(walk_crack(steps, side, side), noisy))
  wide <- with_seed(steps + 1, paint(walk_crack(steps, side, side, widths = 6:10), noisy))
  add(paste0("thin_", steps), thin)
  add(paste0("wide_", steps), wide)
  add(paste0("thin_16bit_", steps), thin * 257, threshold = 100 * 257)
  add(paste0("wide_16bit_", steps), wide * 257, threshold = 100 * 257)
}
for (grey in c(0, 50, 90)) {
  blob <- with_seed(7, paint(grow_blob(3000, 90, 90), function(n) rep(grey, n)))
  add(paste0("constant_blob_", grey), blob)
  add(paste0("constant_blob_16bit_", grey), blob * 257, threshold = 100 * 257)
  wide <- with_seed(8, paint(walk_crack(1500, 330, 330, widths = 6:10), function(n) rep(grey, n)))
  add(paste0("constant_wide_", grey), wide)
}
add("constant_blob_alpha_0.636",
    with_seed(7, paint(grow_blob(3000, 90, 90), function(n) rep(100, n))),
    threshold = 150, alpha = 0.636, beta = 0)

cat(sprintf("%-28s %8s %10s %9s %8s\n", "case", "pixels", "peak/step", "recomputed", "seconds"))
for (name in names(cases)) {
  k <- cases[[name]]
  recomputed <- 0
  t <- system.time(r <- withCallingHandlers(
    quarnel(k$img, threshold = k$threshold, alpha = k$alpha, beta = k$beta, minSize = 10,
            quiet = TRUE),
    warning = function(w) {
      recomputed <<- recomputed + 1
      invokeRestart("muffleWarning")
    }))[["elapsed"]]
  cat(sprintf("%-28s %8d %10.2f %9d %8.2f\n", name, sum(lengths(unclass(r)$crackclusters)) / 2,
              peak(), recomputed, t))
}
