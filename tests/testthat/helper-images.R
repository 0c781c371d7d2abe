# Deterministic image generators shared by the golden tests, the
# pruned-versus-complete tests and tools/make-golden.R.  Every generator
# seeds R's generator with fixed kinds, so the same call draws the same
# image on every R version since 3.6.

with_seed <- function(seed, expr) {
  old <- if (exists(".Random.seed", envir = globalenv())) get(".Random.seed", envir = globalenv())
  on.exit(if (is.null(old)) rm(".Random.seed", envir = globalenv())
          else assign(".Random.seed", old, envir = globalenv()))
  set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion", sample.kind = "Rejection")
  expr
}

# A blob of n pixels grown from the centre of a w x h image: each new pixel
# is drawn from the 4-neighbours of the pixels taken so far.  Returns a
# logical matrix (rows are x, columns y).
grow_blob <- function(n, w, h, cx = w %/% 2, cy = h %/% 2) {
  inside <- matrix(FALSE, w, h)
  inside[cx, cy] <- TRUE
  frontier <- integer(0)
  add_frontier <- function(x, y) {
    nb <- rbind(c(x + 1, y), c(x - 1, y), c(x, y + 1), c(x, y - 1))
    ok <- nb[, 1] >= 2 & nb[, 1] <= w - 1 & nb[, 2] >= 2 & nb[, 2] <= h - 1
    nb <- nb[ok, , drop = FALSE]
    nb[, 1] + (nb[, 2] - 1L) * w
  }
  frontier <- add_frontier(cx, cy)
  taken <- 1
  while (taken < n && length(frontier) > 0) {
    k <- sample.int(length(frontier), 1)
    idx <- frontier[k]
    frontier <- frontier[-k]
    if (inside[idx]) next
    inside[idx] <- TRUE
    taken <- taken + 1
    x <- (idx - 1) %% w + 1
    y <- (idx - 1) %/% w + 1
    frontier <- c(frontier, add_frontier(x, y))
  }
  inside
}

# A crack drawn by a random walk of `steps` steps with some persistence of
# direction, stamped as a square 2 to 4 pixels wide.
walk_crack <- function(steps, w, h, x0 = w %/% 2, y0 = h %/% 2, widths = 2:4) {
  inside <- matrix(FALSE, w, h)
  x <- x0
  y <- y0
  angle <- stats::runif(1, 0, 2 * pi)
  for (i in seq_len(steps)) {
    angle <- angle + stats::rnorm(1, 0, 0.35)
    x <- x + cos(angle)
    y <- y + sin(angle)
    if (x < 3 || x > w - 3) { angle <- pi - angle; x <- min(max(x, 3), w - 3) }
    if (y < 3 || y > h - 3) { angle <- -angle; y <- min(max(y, 3), h - 3) }
    half <- sample(widths, 1) / 2
    xs <- max(1, floor(x - half + 0.5)):min(w, floor(x + half - 0.5) + 1)
    ys <- max(1, floor(y - half + 0.5)):min(h, floor(y + half - 0.5) + 1)
    inside[xs, ys] <- TRUE
  }
  inside
}

# Grey values: `dark` for the crack pixels, a noisy light background.
paint <- function(mask, dark, light = function(n) stats::runif(n, 160, 255)) {
  img <- matrix(light(length(mask)), nrow(mask), ncol(mask))
  img[mask] <- dark(sum(mask))
  img
}

# The fixed cases of the golden tests: name -> function returning the
# image (a numeric matrix with W rows) and the analysis parameters.
golden_cases <- function() {
  bench <- list(threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10)
  p <- function(img, threshold, alpha, beta, minSize) {
    list(image = img, threshold = threshold, alpha = alpha, beta = beta, minSize = minSize)
  }
  pb <- function(img) p(img, bench$threshold, bench$alpha, bench$beta, bench$minSize)
  list(
    blob_noisy = function() with_seed(11, {
      m <- grow_blob(400, 40, 40)
      pb(paint(m, function(n) stats::runif(n, 20, 90)))
    }),
    blob_integer_grey = function() with_seed(12, {
      m <- grow_blob(350, 36, 30)
      p(paint(m, function(n) sample(30:90, n, replace = TRUE)), 100, 0.5, 0.25, 0)
    }),
    thin_crack = function() with_seed(13, {
      m <- walk_crack(140, 60, 50)
      pb(paint(m, function(n) stats::runif(n, 10, 95)))
    }),
    thin_crack_narrow = function() with_seed(14, {
      m <- walk_crack(200, 70, 60, widths = 1:2)
      pb(paint(m, function(n) round(stats::runif(n, 10, 95), 1)))
    }),
    noisy_grey = function() with_seed(15, {
      img <- matrix(stats::runif(50 * 40, 0, 255), 50, 40)
      p(img, 95, 0.01, 0.1, 3)
    }),
    constant_grey = function() with_seed(16, {
      m <- grow_blob(300, 30, 30)
      pb(paint(m, function(n) rep(80, n), light = function(n) rep(200, n)))
    }),
    ties_unit_weights = function() with_seed(17, {
      m <- grow_blob(250, 30, 30)
      p(paint(m, function(n) sample(c(10, 20), n, replace = TRUE)), 100, 0, 0, 0)
    }),
    ties_exact_weights = function() with_seed(18, {
      m <- walk_crack(80, 40, 40)
      p(paint(m, function(n) sample(c(20, 40, 60), n, replace = TRUE)), 100, 0.5, 0.25, 0)
    }),
    zero_weights = function() with_seed(19, {
      m <- grow_blob(120, 20, 20)
      p(paint(m, function(n) rep(1, n), light = function(n) rep(9, n)), 5, -0.5, 0, 0)
    }),
    several_clusters = function() with_seed(20, {
      m <- grow_blob(150, 80, 60, 15, 15) | grow_blob(60, 80, 60, 60, 12) |
        walk_crack(90, 80, 60, 40, 40) | grow_blob(12, 80, 60, 70, 50)
      m[5, 50] <- TRUE
      m[6, 51] <- TRUE
      pb(paint(m, function(n) stats::runif(n, 5, 95)))
    }),
    minsize_edge = function() {
      # clusters of 9, 10 and 11 pixels in a row, with minSize 10
      m <- matrix(FALSE, 40, 8)
      m[2:10, 2] <- TRUE
      m[2:11, 4] <- TRUE
      m[2:12, 6] <- TRUE
      p(paint(m, function(n) seq(30, 80, length.out = n), light = function(n) rep(220, n)),
        100, 0.01, 0.1, 10)
    },
    costs_near_max = function() with_seed(21, {
      # each step costs about 2e8, so searches stop short of MAX = 2^31
      m <- walk_crack(40, 30, 30)
      p(paint(m, function(n) stats::runif(n, 9e5, 1e6), light = function(n) rep(5e6, n)),
        4e6, 100, 0.1, 0)
    }),
    nonfinite_grey = function() with_seed(22, {
      m <- grow_blob(200, 24, 24)
      img <- paint(m, function(n) stats::runif(n, 20, 90))
      inner <- which(m)
      img[inner[c(5, 50, 120)]] <- -Inf  # crack pixels whose steps weigh NaN
      img[inner[c(30, 90)]] <- NaN       # never crack pixels
      pb(img)
    }),
    road_like = function() with_seed(23, {
      m <- walk_crack(120, 90, 70, 20, 20, widths = 1:3) | walk_crack(150, 90, 70, 70, 50, widths = 1:3)
      img <- paint(m, function(n) stats::runif(n, 30, 99),
                   light = function(n) stats::runif(n, 90, 250))
      pb(img)
    })
  )
}

# Runs the native analysis on a case and returns everything it shows: the
# result list and the console lines.
golden_run <- function(case) {
  img <- case$image
  lines <- utils::capture.output(
    result <- native_quarnel(as.double(img), nrow(img), case$threshold, case$alpha,
                             case$beta, case$minSize))
  list(result = result, lines = lines)
}

# PNG files drawn chunk by chunk, with their CRCs, for damage the tests
# choose byte by byte.
png_chunk <- function(type, data) {
  be32 <- function(v) as.raw(v %/% 256^(3:0) %% 256)
  body <- c(charToRaw(type), data)
  c(be32(length(data)), body, be32(quarnel:::crc32(body)))
}
png_ihdr <- function(width, height, depth, colour, interlace = 0) {
  be32 <- function(v) as.raw(v %/% 256^(3:0) %% 256)
  png_chunk("IHDR", c(be32(width), be32(height), as.raw(c(depth, colour, 0, 0, interlace))))
}
png_with_chunks <- function(chunks) {
  c(as.raw(c(0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A)), unlist(chunks))
}

# A little-endian TIFF of 8-bit samples drawn tag by tag: one strip per
# plane, its pixel bytes given whole (`pixels`), `cut` bytes taken off the end.
tiff_bytes <- function(width, height, samples = 1, planar = 1, pixels = NULL, cut = 0) {
  le <- function(v, n) as.raw(v %/% 256^(seq_len(n) - 1) %% 256)
  planes <- if (planar == 2) samples else 1
  if (is.null(pixels)) pixels <- as.raw(seq_len(width * height * samples) %% 256)
  strip <- length(pixels) / planes
  tags <- list(c(256, 4, 1, width), c(257, 4, 1, height), c(258, 3, 1, 8), c(259, 3, 1, 1),
               c(262, 3, 1, if (samples >= 3) 2 else 1), c(273, 4, planes, NA),
               c(277, 3, 1, samples), c(278, 4, 1, height), c(279, 4, planes, NA),
               c(284, 3, 1, planar))
  ifd_size <- 2 + 12 * length(tags) + 4
  arrays <- 8 + ifd_size
  data_at <- arrays + if (planes > 1) 8 * planes else 0
  offsets <- data_at + (seq_len(planes) - 1) * strip
  entry <- function(t) {
    value <- if (t[1] == 273) offsets else if (t[1] == 279) rep(strip, planes) else t[4]
    field <- if (length(value) == 1) le(value, 4)
             else le(if (t[1] == 273) arrays else arrays + 4 * planes, 4)
    c(le(t[1], 2), le(t[2], 2), le(t[3], 4), field)
  }
  out <- c(as.raw(c(0x49, 0x49, 0x2A, 0)), le(8, 4), le(length(tags), 2),
           unlist(lapply(tags, entry)), le(0, 4))
  if (planes > 1) out <- c(out, unlist(lapply(offsets, le, 4)), unlist(lapply(rep(strip, planes), le, 4)))
  out <- c(out, pixels)
  out[seq_len(length(out) - cut)]
}
