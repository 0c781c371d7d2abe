# Measurements on drawn networks and curves of known truth: widths at
# junctions, tortuosity, branch and junction counts, orientation.
#
#   Rscript bench/junctions.R            # from the repository root, package installed
#   Rscript bench/junctions.R --quick    # fewer widths and phases
#
# Shapes are drawn with flat-ended strokes of width w (pixels whose centres
# lie within w / 2 of the centre line), through a random sub-pixel phase of
# the centre each (seed 26), and analysed with threshold 100, minSize 0; the
# largest crack is measured.  Targets:
#   widths    every branch's median within max(0.5, 0.1 w) of w and its mean
#             within 10 %; the crack's max_width within 25 % of w; the path's
#             mean width within 5 % of w (as on a straight band)
#   tortuosity straight bands (w <= 10, length >= 10 w) 1.00-1.02 at every
#             angle; arcs and sines within 2 % of the drawn ratio
#   counts    an X at any angle pair 4 branches and 1 junction; a star of k
#             arms k branches and 1 junction
#   orientation bands of w <= 20, length >= 5 w within 1 degree
# and, without a target, how anti-aliased 1-px lines break apart at a fixed
# threshold.
suppressPackageStartupMessages(library(quarnel))
source(file.path("tests", "testthat", "helper-images.R"))
source(file.path("tests", "testthat", "helper-measure.R"))
quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
set.seed(26)
widths <- if (quick) c(2, 5, 9) else c(1, 2, 3, 5, 7, 10)
phases <- if (quick) 1 else 2

largest <- function(m) {
  x <- measured(m)
  i <- which.max(lengths(x$crackclusters))
  keep <- list(crackpaths = x$crackpaths[i], cracks = x$cracks[6 * i - 5:0],
               crackclusters = x$crackclusters[i])
  structure(keep, class = "quarnel", grid = attr(x, "grid"), params = attr(x, "params"))
}

# -- networks: widths and counts ------------------------------------------------
network_shapes <- function(w, phase) {
  a <- max(12 * w, 40)
  c0 <- c(a + 15, a + 15) + phase
  shapes <- list(
    T = list(c(c0 - c(0, a), c0 + c(0, a)), c(c0, c0 + c(a, 0))),
    Y = star_strokes(c0, 3, a, rot = 90 + 40 * phase[1]),
    mesh = mesh_strokes(c0 - a, 3, 2 * a / 3),
    alligator = mesh_strokes(c0 - a, 3, 2 * a / 3, jitter = a / 8))
  for (pair in list(c(0, 90), c(0, 60), c(20, 75), c(10, 55)))
    shapes[[sprintf("X %g/%g", pair[1], pair[2])]] <- cross_strokes(c0, pair[1], pair[2], a)
  for (k in 3:7) shapes[[sprintf("star %d", k)]] <- star_strokes(c0, k, a, rot = 37 * phase[2])
  list(shapes = shapes, size = 2 * a + 30)
}

rows <- list()
for (w in widths) for (ph in seq_len(phases)) {
  phase <- stats::runif(2)
  s <- network_shapes(w, phase)
  for (name in names(s$shapes)) {
    m <- draw_strokes(matrix(200, s$size, s$size), s$shapes[[name]], w)
    x <- largest(m)
    net <- crack_network(x)
    tab <- crack_table(x)
    expected_branches <- switch(sub(" .*", "", name), X = 4L, star = as.integer(sub("star ", "", name)),
                                T = 3L, Y = 3L, mesh = 20L, alligator = 20L)
    expected_junctions <- switch(sub(" .*", "", name), mesh = 12L, alligator = 12L, 1L)
    rows[[length(rows) + 1]] <- data.frame(
      shape = name, w = w, phase = ph,
      branch_median_ok = mean(abs(net$median_width - w) <= max(0.5, 0.1 * w)),
      branch_mean_ok = mean(abs(net$mean_width - w) <= 0.1 * w),
      worst_branch_mean = round(net$mean_width[which.max(abs(net$mean_width - w))], 2),
      max_width = round(tab$max_width, 2),
      path_mean = round(tab$mean_width, 2),
      branches = nrow(net), junctions = tab$junctions,
      max_ok = abs(tab$max_width - w) <= 0.25 * w,
      path_ok = abs(tab$mean_width - w) <= 0.05 * w,
      counts_ok = nrow(net) == expected_branches && tab$junctions == expected_junctions)
  }
}
nets <- do.call(rbind, rows)
cat("drawn networks: widths and counts\n")
print(nets, row.names = FALSE)
family <- sub(" .*", "", nets$shape)
share <- function(rows) {
  aggregate(cbind(branch_median_ok, branch_mean_ok, max_ok, path_ok, counts_ok) ~ family,
            data = cbind(nets, family = family)[rows, ], FUN = function(v) round(mean(v), 3))
}
cat("\nper family (share of cases on target), all widths:\n")
print(share(TRUE), row.names = FALSE)
cat("\nper family, widths of 2 pixels and more:\n")
print(share(nets$w >= 2), row.names = FALSE)
cat(sprintf("worst branch mean: %.3f of the drawn width (%s, w = %g)\n",
            min(nets$worst_branch_mean / nets$w), nets$shape[which.min(nets$worst_branch_mean / nets$w)],
            nets$w[which.min(nets$worst_branch_mean / nets$w)]))

# -- tortuosity -----------------------------------------------------------------
rows <- list()
for (w in if (quick) c(1, 3, 7, 10) else 1:10) for (theta in c(0, 17, 30, 45, 60, 90)) {
  tort <- vapply(seq_len(phases + 1), function(k) {
    m <- band_image(w, theta, stats::runif(1), stats::runif(1), len = max(10 * w, 60))
    crack_table(largest(m))$tortuosity
  }, 1)
  rows[[length(rows) + 1]] <- data.frame(shape = "band", w = w, theta = theta, drawn = 1,
                                         worst = round(tort[which.max(abs(tort - 1))], 4),
                                         ok = all(tort >= 1 & tort <= 1.02))
}
arc_points <- function(r, span) {
  t <- seq(0, span, length.out = ceiling(r * span / 2) + 2) * pi / 180
  cbind(r * cos(t), r * sin(t))
}
sine_points <- function(amplitude, wavelength, periods) {
  s <- seq(0, periods * wavelength, length.out = ceiling(periods * wavelength / 2) + 2)
  cbind(amplitude * sin(2 * pi * s / wavelength), s)
}
ratio <- function(p) sum(sqrt(rowSums(diff(p)^2))) / sqrt(sum((p[nrow(p), ] - p[1, ])^2))
curves <- list(
  `arc 90, r 60` = arc_points(60, 90), `arc 180, r 50` = arc_points(50, 180),
  `arc 120, r 80` = arc_points(80, 120),
  `sine a 10, l 80` = sine_points(10, 80, 2), `sine a 20, l 100` = sine_points(20, 100, 2))
for (name in names(curves)) for (w in c(2, 5)) {
  p <- curves[[name]]
  x <- largest(curve_image(p, w))
  t <- crack_table(x)$tortuosity
  rows[[length(rows) + 1]] <- data.frame(shape = name, w = w, theta = NA, drawn = round(ratio(p), 4),
                                         worst = round(t, 4), ok = abs(t / ratio(p) - 1) <= 0.02)
}
tort <- do.call(rbind, rows)
cat("\ntortuosity (bands: worst of", phases + 1, "phases, target 1.00-1.02; curves within 2 %)\n")
print(tort, row.names = FALSE)
cat(sprintf("on target: %d of %d\n", sum(tort$ok), nrow(tort)))

# -- orientation ----------------------------------------------------------------
rows <- list()
for (w in c(3, 7, 10, 14, 20)) for (theta in c(0, 10, 30, 45, 80, 135)) {
  for (len in c(5 * w, 8 * w)) {
    err <- vapply(seq_len(phases), function(k) {
      m <- band_image(w, theta, stats::runif(1), stats::runif(1), len = max(len, 30))
      # the bands' angle is counted from the row axis, orientation from the column axis
      d <- abs(crack_table(largest(m))$orientation - (90 - theta)) %% 180
      min(d, 180 - d)
    }, 1)
    rows[[length(rows) + 1]] <- data.frame(w = w, theta = theta, length = len,
                                           worst_error = round(max(err), 3), ok = max(err) <= 1)
  }
}
orient <- do.call(rbind, rows)
cat("\norientation of straight bands, degrees off (target within 1)\n")
print(orient, row.names = FALSE)
cat(sprintf("on target: %d of %d\n", sum(orient$ok), nrow(orient)))

# -- anti-aliased hairlines -------------------------------------------------------
# A 1-px line drawn with anti-aliasing: each pixel's grey value falls with the
# share of it the line covers (200 empty, 40 covered), found at threshold 100
# only where over 5/8 of a pixel is covered, so the line breaks apart at most
# angles.  Reported: the cracks found and the share of the drawn length that
# the longest one covers.
rows <- list()
for (theta in c(0, 10, 17, 30, 45, 60, 80)) {
  len <- 120
  n <- len + 20
  sub <- 8  # coverage sampled on an 8 x 8 grid inside each pixel
  off <- (seq_len(sub) - 0.5) / sub - 0.5
  cover <- matrix(0, n, n)
  th <- theta * pi / 180
  for (a in off) for (b in off) {
    x <- row(cover) + a - (n / 2 + 0.5)
    y <- col(cover) + b - (n / 2 + 0.5)
    along <- x * cos(th) + y * sin(th)
    across <- -x * sin(th) + y * cos(th)
    cover <- cover + (abs(across) < 0.5 & abs(along) <= len / 2) / sub^2
  }
  m <- 200 - 160 * cover
  x <- quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 2, quiet = TRUE)
  lens <- matrix(x$cracks, ncol = 6, byrow = TRUE)[, 1]
  rows[[length(rows) + 1]] <- data.frame(theta = theta, cracks = length(lens),
                                         longest_share = round(max(c(0, lens)) / len, 3))
}
cat("\nanti-aliased 1-px lines at threshold 100 (120 px long)\n")
print(do.call(rbind, rows), row.names = FALSE)
