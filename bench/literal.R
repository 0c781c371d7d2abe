# The stage against its literal reading (quarnel_literal_stage: every
# source, one thread, no pruning, no work bound) on clusters whose costs
# rise above 2048: for each case the literal search's pops, its normal work
# (the same cluster with every grey value 0), the package's pops and both
# times, and whether the crack row and the path agree bit for bit.
# Run from the repository root with the package installed:
#   Rscript bench/literal.R          (the 600 x 3 strip's literal run takes minutes)
library(quarnel)
source(file.path("tests", "testthat", "helper-images.R"))

strip <- function(len, width, ulps = 0, seed = 1) with_seed(seed, {
  m <- matrix(6.708 + sample(0:ulps, len * width, TRUE) * 2^-21, len, width)
  rbind(99, cbind(99, m, 99), 99)
})
ring <- function(side = 48, outer = 22.6, inner = 20.6, grey = 27907) {
  at <- seq_len(side) - (side + 1) / 2
  d <- sqrt(outer(at^2, at^2, "+"))
  img <- matrix(Inf, side, side)
  img[d < outer & d >= inner] <- grey
  img
}
cases <- list(
  ring_36 = list(img = ring(36, 16.6, 14.6), threshold = 30000, alpha = 0.01, beta = 0.1),
  ring_48 = list(img = ring(), threshold = 30000, alpha = 0.01, beta = 0.1),
  ring_52 = list(img = ring(52, 24.6, 22.6), threshold = 30000, alpha = 0.01, beta = 0.1),
  strip_300x4 = list(img = strip(300, 4, ulps = 2), threshold = 14.416, alpha = 5.0787, beta = 0),
  strip_600x3 = list(img = strip(600, 3), threshold = 14.416, alpha = 5.0787, beta = 0))

cat(sprintf("%-12s %6s %12s %10s %7s %12s %8s %8s %5s %5s\n", "case", "pixels", "literal pops",
            "normal", "ratio", "package pops", "lit s", "pkg s", "same", "warn"))
for (name in names(cases)) {
  k <- cases[[name]]
  warned <- 0
  t_pkg <- system.time(r <- withCallingHandlers(
    .Call("quarnel", as.double(k$img), nrow(k$img), k$threshold, k$alpha, k$beta, 0L,
          PACKAGE = "quarnel"),
    warning = function(w) {
      warned <<- warned + 1
      invokeRestart("muffleWarning")
    }))[["elapsed"]]
  pkg_pops <- .Call("quarnel_search_pops", PACKAGE = "quarnel")
  xy <- r$crackclusters[[1]]
  t_lit <- system.time(lit <- .Call("quarnel_literal_stage", as.double(k$img), nrow(k$img),
                                    k$threshold, k$alpha, k$beta, as.integer(xy),
                                    PACKAGE = "quarnel"))[["elapsed"]]
  m <- matrix(xy, 2)
  same <- identical(as.double(r$cracks), c(as.double(lit$length), length(xy) / 2,
                                           m[, lit$start], m[, lit$end])) &&
    identical(as.integer(r$crackpaths[[1]]), as.integer(m[, lit$path]))
  cat(sprintf("%-12s %6d %12.0f %10.0f %7.1f %12.0f %8.2f %8.2f %5s %5d\n", name, length(xy) / 2,
              lit$pops, lit$normal_pops, lit$pops / lit$normal_pops, pkg_pops, t_lit, t_pkg,
              same, warned))
}
