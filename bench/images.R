# The benchmark's images, drawn here from fixed seeds so that every run on
# every machine analyses the same pixels.  Each generator returns a case:
# list(image = grey matrix with the first index x, threshold, alpha, beta,
# minSize).  Crack pixels get grey values below the threshold 100, the
# background stays above it, so the clusters are exactly the drawn shapes.

# The seeded runs and the random-walk crack are the tests' own
# (with_seed(), walk_crack()), read from the tests' helpers next door.
source(file.path(dirname(sys.frame(1)$ofile), "..", "tests", "testthat", "helper-images.R"))
bench_seed <- with_seed

case_of <- function(image, alpha = 0.01, beta = 0.1) {
  list(image = image, threshold = 100, alpha = alpha, beta = beta, minSize = 10)
}

noisy_dark <- function(n) stats::runif(n, 10, 95)
light <- function(n) stats::runif(n, 160, 255)

# Grey values from a mask: crack pixels from `dark`, the rest light.
paint_mask <- function(mask, dark = noisy_dark) {
  img <- matrix(light(length(mask)), nrow(mask), ncol(mask))
  img[mask] <- dark(sum(mask))
  img
}

# A smooth random field on a w x h grid: a sum of random plane waves of
# long wavelength, scaled to [0, 1].
smooth_field <- function(w, h, waves = 24, wavelength = 40) {
  x <- rep(seq_len(w), times = h)
  y <- rep(seq_len(h), each = w)
  f <- numeric(w * h)
  for (k in seq_len(waves)) {
    angle <- stats::runif(1, 0, 2 * pi)
    len <- wavelength * stats::runif(1, 0.5, 1.5)
    f <- f + cos((x * cos(angle) + y * sin(angle)) * 2 * pi / len + stats::runif(1, 0, 2 * pi))
  }
  f <- (f - min(f)) / (max(f) - min(f))
  matrix(f, w, h)
}

# A blob of n pixels: the pixels of a noisy smooth field below a rising
# level, grown from the centre as one 8-connected region, a few of the
# lowest frontier pixels at a time, until it holds n.  Its grey values
# follow the field, so the costs vary smoothly with pixel noise on top.
grow_below <- function(field, n, seed) {
  w <- nrow(field)
  inside <- logical(length(field))
  open <- logical(length(field))
  open[c(seq_len(w), length(field) - w + seq_len(w))] <- TRUE    # the border never joins
  open[c(seq(1, length(field), by = w), seq(w, length(field), by = w))] <- TRUE
  offsets <- c(1, -1, w, -w, w + 1, w - 1, -w + 1, -w - 1)
  frontier <- integer(0)
  new <- seed
  taken <- 0
  while (taken < n) {
    inside[new] <- TRUE
    open[new] <- TRUE
    taken <- taken + length(new)
    nb <- unique(as.vector(outer(new, offsets, `+`)))
    nb <- nb[!open[nb]]
    open[nb] <- TRUE
    frontier <- c(frontier, nb)
    k <- min(length(frontier), n - taken, max(1, taken %/% 100))
    pick <- order(field[frontier])[seq_len(k)]
    new <- frontier[pick]
    frontier <- frontier[-pick]
  }
  matrix(inside, w)
}

blob_case <- function(n, seed) bench_seed(seed, {
  side <- ceiling(3 * sqrt(n)) + 20
  field <- smooth_field(side, side, wavelength = sqrt(n)) + stats::runif(side * side, 0, 0.05)
  mask <- grow_below(field, n, side %/% 2 + (side %/% 2 - 1) * side)
  img <- paint_mask(mask)
  img[mask] <- 10 + 85 * field[mask] / max(field[mask])
  case_of(img)
})

# A random-walk crack 2 to 4 pixels wide that crosses itself, from the centre.
thin_case <- function(steps, side, seed)
  bench_seed(seed, case_of(paint_mask(walk_crack(steps, side, side, side / 2, side / 2))))

# A road surface: textured grey with a few dark specks, and thin cracks 1
# or 2 pixels wide that branch as they run; where branches meet, their
# clusters merge.
road_case <- function(w = 480, h = 320, seed = 480) bench_seed(seed, {
  mask <- matrix(FALSE, w, h)
  walkers <- lapply(1:40, function(i) c(stats::runif(1, 10, w - 10), stats::runif(1, 10, h - 10),
                                        stats::runif(1, 0, 2 * pi), stats::runif(1, 30, 110)))
  while (length(walkers)) {
    wk <- walkers[[1]]
    walkers <- walkers[-1]
    x <- wk[1]; y <- wk[2]; angle <- wk[3]
    thick <- stats::runif(1) < 0.4
    for (i in seq_len(wk[4])) {
      angle <- angle + stats::rnorm(1, 0, 0.15)
      x <- x + cos(angle)
      y <- y + sin(angle)
      if (x < 2 || x > w - 2 || y < 2 || y > h - 2) break
      xi <- round(x); yi <- round(y)
      mask[xi, yi] <- TRUE
      if (thick) mask[xi + 1, yi] <- TRUE
      if (stats::runif(1) < 0.02 && length(walkers) < 120)
        walkers[[length(walkers) + 1]] <- c(x, y, angle + sample(c(-1, 1), 1) * stats::runif(1, 0.5, 1.1),
                                            stats::runif(1, 10, 60))
    }
  }
  img <- matrix(stats::runif(w * h, 115, 235), w, h)
  specks <- sample.int(w * h, 300)
  img[specks] <- stats::runif(300, 40, 99)
  img[mask] <- stats::runif(sum(mask), 20, 90)
  case_of(img)
})

# Euclidean distance of every pixel of a w x h grid from (cx, cy).
radius_grid <- function(w, h, cx = (w + 1) / 2, cy = (h + 1) / 2) {
  sqrt(outer((seq_len(w) - cx)^2, (seq_len(h) - cy)^2, `+`))
}

# A ring (outer radius r, width r - r_in) of about n pixels.
ring_mask <- function(n, ratio) {
  r <- sqrt(n / (pi * (1 - ratio^2)))
  side <- 2 * ceiling(r) + 6
  d <- radius_grid(side, side)
  d < r & d >= ratio * r
}

# A thin ring 3 pixels wide.
thin_ring_case <- function(n, seed) bench_seed(seed, {
  r <- n / (2 * pi * 3) + 1.5
  side <- 2 * ceiling(r) + 6
  d <- radius_grid(side, side)
  case_of(paint_mask(d < r & d >= r - 3))
})

# A thick annulus: inner radius 0.6 of the outer one.
annulus_case <- function(n, seed) bench_seed(seed, case_of(paint_mask(ring_mask(n, 0.6))))

# A round disc of smoothly varying grey: the steps' weights stay close to
# one another.
disc_case <- function(n, seed) bench_seed(seed, {
  mask <- ring_mask(n, 0)
  field <- smooth_field(nrow(mask), ncol(mask))
  img <- paint_mask(mask)
  img[mask] <- 40 + 10 * field[mask]
  case_of(img)
})

# A disc of noisy grey with a large beta: the weights vary by a factor of 10
# and more from step to step.
noisy_disc_case <- function(n, beta, seed) bench_seed(seed, case_of(paint_mask(ring_mask(n, 0)), beta = beta))

# A comb: a spine 3 pixels thick along x with teeth 3 pixels wide and 100
# long every 6 pixels.
comb_case <- function(n, seed, tooth = 100) bench_seed(seed, {
  teeth <- ceiling(n / (3 * tooth + 18))
  w <- 6 * teeth + 6
  h <- tooth + 10
  mask <- matrix(FALSE, w, h)
  mask[3:(w - 3), 3:5] <- TRUE
  for (t in seq_len(teeth)) mask[(6 * t - 2):(6 * t), 6:(tooth + 5)] <- TRUE
  case_of(paint_mask(mask))
})

# An Archimedean spiral, a stroke 3 pixels wide with 4 light pixels between
# its turns.
spiral_case <- function(n, seed) bench_seed(seed, {
  pitch <- 7
  b <- pitch / (2 * pi)
  turns_angle <- sqrt(2 * n / (3 * b))
  r_max <- b * turns_angle + 5
  side <- 2 * ceiling(r_max) + 6
  cx <- (side + 1) / 2
  dx <- rep(seq_len(side) - cx, times = side)
  dy <- rep(seq_len(side) - cx, each = side)
  r <- sqrt(dx^2 + dy^2)
  theta <- atan2(dy, dx) %% (2 * pi)
  k <- round((r - b * theta) / pitch)          # the turn nearest the pixel
  along <- theta + 2 * pi * k
  mask <- abs(r - b * along) < 1.5 & along >= 2 * pi & along <= turns_angle
  case_of(paint_mask(matrix(mask, side, side)))
})

# 4000 x 3000, light noise with 60,000 small dark clumps: the scan and the
# collectors dominate, not the searches.
many_clusters_case <- function() bench_seed(4000, {
  w <- 4000
  h <- 3000
  img <- stats::runif(w * h, 100, 255)
  seeds <- sample.int(w * h, 60000)
  img[seeds] <- stats::runif(length(seeds), 10, 90)
  for (off in c(1, -1, w, -w, w + 1, w - 1, -w + 1, -w - 1)) {
    pick <- seeds[stats::runif(length(seeds)) < 0.45] + off
    pick <- pick[pick >= 1 & pick <= w * h]
    img[pick] <- stats::runif(length(pick), 10, 90)
  }
  case_of(matrix(img, w, h))
})

# n separate bars of 3 x len pixels, 3 light pixels apart.
bars_case <- function(n = 76, len = 200, seed = 76) bench_seed(seed, {
  mask <- matrix(FALSE, 6 * n + 4, len + 10)
  for (b in seq_len(n)) mask[(6 * b - 2):(6 * b), 6:(len + 5)] <- TRUE
  case_of(paint_mask(mask))
})

# The edges between the cells of `seeds` random points (each pixel in the
# cell of its nearest point): a network of cracks about 1 pixel wide, which
# meet at junctions of three.
voronoi_mask <- function(w, h, seeds) {
  sx <- stats::runif(seeds, 1, w)
  sy <- stats::runif(seeds, 1, h)
  x <- rep(seq_len(w), times = h)
  y <- rep(seq_len(h), each = w)
  nearest <- rep(Inf, w * h)
  cell <- integer(w * h)
  for (k in seq_len(seeds)) {
    d <- (x - sx[k])^2 + (y - sy[k])^2
    closer <- d < nearest
    nearest[closer] <- d[closer]
    cell[closer] <- k
  }
  cell <- matrix(cell, w, h)
  edge <- matrix(FALSE, w, h)
  edge[-w, ] <- cell[-w, ] != cell[-1, ]
  edge[, -h] <- edge[, -h] | cell[, -h] != cell[, -1]
  edge
}

# One network of about 30,000 pixels.
voronoi_case <- function(seed = 30000) bench_seed(seed, case_of(paint_mask(voronoi_mask(1000, 1000, 230))))

# Many mid-size clusters: a network cut into tiles by light lines, each
# tile's part a cluster of a few hundred to a few thousand pixels.
tiled_network_case <- function(seed = 3000) bench_seed(seed, {
  mask <- voronoi_mask(1200, 1200, 625)
  cut <- (seq_len(1200) %% 240) %in% c(0, 1)
  mask[cut, ] <- FALSE
  mask[, cut] <- FALSE
  case_of(paint_mask(mask))
})

# name -> function drawing the case, in the order the bench runs them: the
# quick ones and the cases of the threads' targets first, so that a run cut
# short by its time leaves out the slow shapes of the searches' table.
bench_cases <- function() {
  list(
    bars_76x3x200 = bars_case,
    tiles_1200x1200 = tiled_network_case,
    blob_n1600 = function() blob_case(1600, 1600),
    blob_n6400 = function() blob_case(6400, 6400),
    road_480x320 = function() road_case(),
    disc_n16000 = function() disc_case(16000, 16003),
    comb_n16000 = function() comb_case(16000, 16006),
    voronoi_n30000 = voronoi_case,
    ring_n16000 = function() thin_ring_case(16000, 16001),
    blob_n64000 = function() blob_case(64000, 64000),
    comb_n64000 = function() comb_case(64000, 64006),
    thin_n10000 = function() thin_case(2400, 420, 10000),
    blob_n25600 = function() blob_case(25600, 25600),
    spiral_n16000 = function() spiral_case(16000, 16007),
    annulus_n16000 = function() annulus_case(16000, 16002),
    noisy_disc_b0.5_n16000 = function() noisy_disc_case(16000, 0.5, 16004),
    noisy_disc_b2_n16000 = function() noisy_disc_case(16000, 2, 16005),
    spiral_n64000 = function() spiral_case(64000, 64007),
    many_4000x3000 = many_clusters_case
  )
}

# The large clusters on which the threads must pay: 8 threads at least 5
# times one, all threads at least half a thread's speed each.
bench_large_cases <- c("ring_n16000", "blob_n64000", "comb_n64000", "voronoi_n30000")
