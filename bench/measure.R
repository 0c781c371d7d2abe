# The measurements: accuracy of the chord width on digitised bands, and the
# time of widths, network and shape on a large image and a large crack.
#
#   Rscript bench/measure.R            # from the repository root, package installed
#   Rscript bench/measure.R --quick    # 4 phases per band instead of 16
#
# Bands: for w = 1..10 px and theta = 0, 17, 30, 45, 60, 90 degrees, 16 bands
# through a random grid phase each (seed 12), length max(20 w, 60); the width
# profile along the analysis's own path with 2 w px cut at each end.  Target:
# the median of the per-band medians within max(0.5, 0.1 w) of w, their mean
# within 5 % for w >= 3.  Where the phases' own digitised width (pixels per
# length) is itself off, "ok_to_digitised" says whether the measure follows
# it within 1 %.  Timing: median of 3 runs of crack_widths(),
# crack_network() and the shape step, each against a 0.3 s target.  Then
# bench/junctions.R: drawn networks (widths at junctions, branch and junction
# counts), tortuosity of bands and curves, orientation of wide bands.
suppressPackageStartupMessages(library(quarnel))
source(file.path("bench", "images.R"))  # with the tests' image helpers
source(file.path("tests", "testthat", "helper-measure.R"))
quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)

# -- accuracy -----------------------------------------------------------------
phases <- if (quick) 4 else 16
set.seed(12)
rows <- list()
for (w in 1:10) for (theta in c(0, 17, 30, 45, 60, 90)) {
  per_band <- t(vapply(seq_len(phases), function(k) {
    m <- band_image(w, theta, stats::runif(1), stats::runif(1))
    x <- measured(m)
    i <- which.max(lengths(x$crackclusters))
    prof <- attr(crack_widths(x), "profiles")[[i]][inner_points(x$crackpaths[[i]], 2 * w)]
    # the band's own digitised width: its pixels per unit of length
    c(median = stats::median(prof), mean = mean(prof), digitised = sum(m < 100) / max(20 * w, 60))
  }, numeric(3)))
  worst <- per_band[which.max(abs(per_band[, "median"] - w)), "median"]
  med <- stats::median(per_band[, "median"])
  avg <- mean(per_band[, "mean"])
  rows[[length(rows) + 1]] <- data.frame(
    w = w, theta = theta, median = round(med, 3), mean = round(avg, 3),
    digitised = round(mean(per_band[, "digitised"]), 3),
    worst_phase_median = round(worst, 3),
    ok = abs(med - w) <= max(0.5, 0.1 * w) && (w < 3 || abs(avg - w) <= 0.05 * w),
    ok_to_digitised = abs(avg - mean(per_band[, "digitised"])) <= 0.01 * w)
}
bands <- do.call(rbind, rows)
cat(sprintf("chord width on digitised bands (%d phases each)\n", phases))
print(bands, row.names = FALSE)
if (!all(bands$ok)) {
  cat("off target:\n")
  print(bands[!bands$ok, ], row.names = FALSE)
}
worst <- bands[which.max(abs(bands$worst_phase_median - bands$w) / bands$w), ]
cat(sprintf(paste0("worst phase: w = %d at %d degrees reads %.3f (%.1f %%); bands on target: ",
                   "%d of %d; within 1 %% of their digitised width: %d of %d\n\n"),
            worst$w, worst$theta, worst$worst_phase_median,
            100 * (worst$worst_phase_median - worst$w) / worst$w, sum(bands$ok), nrow(bands),
            sum(bands$ok_to_digitised), nrow(bands)))

# -- speed --------------------------------------------------------------------
# The many-clusters image of bench/run.R (4000 x 3000, 60,000 dark clumps).
many_image <- many_clusters_case()$image
t_analysis <- system.time(many <- measured(many_image, minSize = 10))[["elapsed"]]
every <- measured(many_image, minSize = 0)  # every clump a crack
rm(many_image)

# One crack of over 100,000 pixels: a meander 7 px wide with a side arm
# every 400 px, given by hand with its centre line as the path.
big_crack <- function() {
  s <- seq(0, 20000, by = 0.25)
  centre <- cbind(1000 + 600 * sin(s / 700), 20 + s / 9)
  arms <- do.call(rbind, lapply(seq(400, 19600, by = 400), function(a) {
    i <- which.min(abs(s - a))
    t <- seq(0, 60, by = 0.25)
    cbind(centre[i, 1] + t, centre[i, 2])
  }))
  pts <- rbind(centre, arms)
  cells <- unique(do.call(rbind, lapply(-3:3, function(dx) lapply(-3:3, function(dy)
    round(cbind(pts[, 1] + dx, pts[, 2] + dy))))) |> (\(l) do.call(rbind, l))())
  path <- unique(round(centre))
  list(crackpaths = list(as.integer(t(path))),
       cracks = c(nrow(path) - 1, nrow(cells), path[1, ], path[nrow(path), ]),
       crackclusters = list(as.integer(t(cells))))
}
big <- big_crack()

timed <- function(f) stats::median(vapply(1:3, function(i) system.time(f())[["elapsed"]], 1))
cases <- list(many_4000x3000 = many, many_4000x3000_minSize0 = every, crack_100k = big)
speed <- do.call(rbind, lapply(cases, function(x) {
  data.frame(cracks = length(x$crackpaths), pixels = sum(lengths(x$crackclusters)) / 2,
             widths_s = timed(function() crack_widths(x)),
             network_s = timed(function() crack_network(x)),
             shape_s = timed(function() quarnel:::crack_shape(x)))
}))
speed$on_target <- apply(speed[c("widths_s", "network_s", "shape_s")] <= 0.3, 1, all)
cat(sprintf("measurement times, target 0.3 s each (analysis of the large image: %.1f s)\n",
            t_analysis))
print(speed)

# -- networks, tortuosity, orientation -----------------------------------------
cat("\n")
source(file.path("bench", "junctions.R"))
