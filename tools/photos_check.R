# A second generator of synthetic road and concrete photographs with their
# true crack masks, built on models of its own so that a threshold tuned on
# one generator can be checked on another.  Everything follows from the
# seed: check_photo(seed) gives list(image, mask, kind), the image a 0-255
# matrix of rows x columns between 300 x 400 and 600 x 800, or of `size`
# (rows, columns) when given: the same scene models at camera size, for the
# benchmark's photos (the other draws follow the seed as before).
#
# The scene is painted in reflectance (surface texture, stains, paint,
# cracks), lit (gradient, vignetting, hard shadows), blurred by the optics,
# given sensor noise and finally passed through JPEG when the jpeg package
# is there, which adds the 8 x 8 blockiness of real photos.
#
#   source("tools/photos_check.R"); p <- check_photo(7); image(p$image)

check_photo_kinds <- c("asphalt_thin", "asphalt_wide", "concrete_pores", "branching",
                       "alligator", "faint_thin", "tyre_marks", "lane_marking",
                       "hard_shadow", "oil_wet", "vignette_gradient", "no_crack")

check_photo <- function(seed, kind = check_photo_kinds[(seed - 1L) %% 12L + 1L], size = NULL) {
  set.seed(seed)
  h <- sample(300:600, 1L)
  w <- min(800L, round(h * runif(1, 1.2, 1.4)))
  if (!is.null(size)) {
    stopifnot(length(size) == 2L, all(size >= 16))
    h <- as.integer(size[[1]]); w <- as.integer(size[[2]])
  }
  concrete <- kind == "concrete_pores" || (kind != "alligator" && runif(1) < 0.3)
  surface <- if (concrete) concrete_surface(h, w) else asphalt_surface(h, w)
  crack <- crack_layer(h, w, kind)
  scene <- surface * (1 - crack$dark)
  scene <- add_distractors(scene, kind)
  light <- lighting(h, w, kind)
  img <- gaussian_blur(scene * light, runif(1, 0.5, 1.5))
  img <- img + rnorm(h * w, 0, runif(1, 2, 6))
  img <- jpeg_roundtrip(pmin(pmax(img, 0), 255), runif(1, 0.45, 0.9))
  list(image = round(img), mask = crack$mask, kind = kind)
}

# --- noise ---------------------------------------------------------------

# Smooth random values on a grid of cells, interpolated with a smoothstep:
# cell sizes may differ per axis, which gives streaks (brush, sweep marks).
value_noise <- function(h, w, cell_y, cell_x = cell_y) {
  gh <- ceiling(h / cell_y) + 2L
  gw <- ceiling(w / cell_x) + 2L
  g <- matrix(rnorm(gh * gw), gh, gw)
  y <- (seq_len(h) - 1) / cell_y + runif(1)
  x <- (seq_len(w) - 1) / cell_x + runif(1)
  iy <- floor(y); ix <- floor(x)
  sy <- smoothstep(y - iy); sx <- rep(smoothstep(x - ix), each = h)
  top <- g[iy + 1, ix + 1] * (1 - sy) + g[iy + 2, ix + 1] * sy
  bottom <- g[iy + 1, ix + 2] * (1 - sy) + g[iy + 2, ix + 2] * sy
  top * (1 - sx) + bottom * sx
}

smoothstep <- function(t) t * t * (3 - 2 * t)

# Several octaves of value noise, scaled to unit spread.
fractal_noise <- function(h, w, cell, octaves = 4, persistence = 0.55) {
  total <- matrix(0, h, w)
  for (k in seq_len(octaves) - 1L)
    total <- total + persistence^k * value_noise(h, w, max(cell / 2^k, 1.2))
  total / stats::sd(as.vector(total))
}

# --- surfaces ------------------------------------------------------------

# Asphalt: a binder of middle grey full of aggregate stones, each a small
# irregular polygon lighter or darker than the binder, on a coarse mottle.
asphalt_surface <- function(h, w) {
  base <- runif(1, 85, 185)
  m <- base + runif(1, 4, 10) * fractal_noise(h, w, 60) + runif(1, 3, 7) * value_noise(h, w, 1.5)
  stones <- stone_layer(h, w, coverage = runif(1, 0.45, 0.8), radius = runif(1, 2, 5.5),
                        spread = runif(1, 14, 32))
  pmax(m + stones, 5)
}

# Stones as star-shaped polygons: the radius at an angle runs linearly
# between a few random vertex radii; a stone keeps one shade with a
# light/dark rim from its own facet.
stone_layer <- function(h, w, coverage, radius, spread) {
  out <- matrix(0, h, w)
  n <- round(coverage * h * w / (pi * radius^2 * 1.2))
  r <- radius * exp(rnorm(n, 0, 0.35))
  cy <- runif(n, 1, h); cx <- runif(n, 1, w)
  shade <- rnorm(n, 0, spread)
  for (i in seq_len(n)) {
    k <- sample(5:8, 1L)
    vr <- r[i] * runif(k + 1L, 0.55, 1); vr[k + 1L] <- vr[1L]
    turn <- runif(1, 0, 2 * pi)
    R <- ceiling(r[i]) + 1L
    ys <- max(1L, floor(cy[i]) - R):min(h, floor(cy[i]) + R)
    xs <- max(1L, floor(cx[i]) - R):min(w, floor(cx[i]) + R)
    dy <- rep(ys, length(xs)) - cy[i]; dx <- rep(xs, each = length(ys)) - cx[i]
    a <- ((atan2(dy, dx) + turn) %% (2 * pi)) / (2 * pi) * k
    j <- floor(a)
    edge <- vr[j + 1L] + (vr[j + 2L] - vr[j + 1L]) * (a - j)
    d <- sqrt(dx^2 + dy^2)
    inside <- d <= edge
    if (!any(inside)) next
    facet <- shade[i] + 0.25 * spread * (dx * cos(turn) + dy * sin(turn)) / r[i]
    idx <- cbind(rep(ys, length(xs)), rep(xs, each = length(ys)))[inside, , drop = FALSE]
    out[idx] <- facet[inside]
  }
  out
}

# Concrete: a light, finely grained surface with sweep (brush) marks in one
# direction and small dark pores.
concrete_surface <- function(h, w) {
  base <- runif(1, 125, 200)
  m <- base + runif(1, 3, 8) * fractal_noise(h, w, 80) + runif(1, 2, 5) * value_noise(h, w, 1.3)
  brush <- if (runif(1) < 0.5) value_noise(h, w, runif(1, 1.5, 3), runif(1, 30, 90))
           else value_noise(h, w, runif(1, 30, 90), runif(1, 1.5, 3))
  m <- m + runif(1, 3, 9) * brush
  n <- round(h * w * runif(1, 0.0005, 0.003))
  pores <- disc_stamps(h, w, runif(n, 1, h), runif(n, 1, w), runif(n, 0.6, 2.6),
                       runif(n, 0.25, 0.6))
  m * (1 - pores)
}

# Darkness (0-1) of soft-edged discs, the darkest one winning.
disc_stamps <- function(h, w, cy, cx, r, dark) {
  out <- matrix(0, h, w)
  for (i in seq_along(cy)) {
    R <- ceiling(r[i]) + 1L
    ys <- max(1L, floor(cy[i]) - R):min(h, floor(cy[i]) + R)
    xs <- max(1L, floor(cx[i]) - R):min(w, floor(cx[i]) + R)
    dy <- rep(ys, length(xs)) - cy[i]; dx <- rep(xs, each = length(ys)) - cx[i]
    cov <- pmin(pmax(r[i] + 0.5 - sqrt(dx^2 + dy^2), 0), 1)
    idx <- cbind(rep(ys, length(xs)), rep(xs, each = length(ys)))
    out[idx] <- pmax(out[idx], dark[i] * cov)
  }
  out
}

# --- cracks --------------------------------------------------------------

# The crack darkness (a share of the surface's brightness taken away) and
# the true mask: pixels whose centre lies within half the local width of
# the crack's centre line.  Cracks are added until they cover a target
# share of 1-5 % of the picture.
crack_layer <- function(h, w, kind) {
  dark <- matrix(0, h, w)
  mask <- matrix(FALSE, h, w)
  if (kind == "no_crack") return(list(dark = dark, mask = mask))
  target <- runif(1, 0.01, 0.05)
  if (kind == "alligator") {
    net <- alligator_net(h, w)
    dark <- net$dark; mask <- net$mask
  }
  style <- crack_style(kind)
  tries <- 0L
  while (mean(mask) < target && tries < 60L) {
    tries <- tries + 1L
    walk <- crack_walk(h, w, style)
    for (piece in walk) {
      drawn <- draw_polyline(h, w, piece)
      dark[drawn$idx] <- pmax(dark[drawn$idx], drawn$dark)
      mask[drawn$idx[drawn$core, , drop = FALSE]] <- TRUE
    }
  }
  list(dark = dark, mask = mask)
}

# Width, contrast, waviness and branching of the cracks of a kind.
crack_style <- function(kind) {
  s <- list(width = c(1, 2.5), contrast = c(0.3, 0.6), turn = c(0.05, 0.2),
            branch = 0.004, length = c(120, 600))
  switch(kind,
         asphalt_wide = { s$width <- c(4, 10); s$contrast <- c(0.35, 0.65); s$branch <- 0.002 },
         branching = { s$width <- c(1.5, 5); s$branch <- 0.015 },
         alligator = { s$width <- c(1.5, 4); s$length <- c(100, 300) },
         faint_thin = { s$width <- c(1, 1.6); s$contrast <- c(0.18, 0.32); s$branch <- 0.003 },
         concrete_pores = { s$width <- c(1, 4); s$turn <- c(0.03, 0.12) },
         { s$width <- if (runif(1) < 0.5) c(1, 2.5) else c(2, 8) })
  s
}

# A random walk with momentum in its turning; branches start along it.
# Returns a list of polylines, each a data frame of y, x, width, contrast.
crack_walk <- function(h, w, s, start = NULL, heading = NULL, len = NULL, width = NULL) {
  len <- len %||% runif(1, s$length[1], s$length[2])
  width <- width %||% runif(1, s$width[1], s$width[2])
  start <- start %||% c(runif(1, 1, h), runif(1, 1, w))
  heading <- heading %||% runif(1, 0, 2 * pi)
  n <- max(2L, round(len))
  sd_turn <- runif(1, s$turn[1], s$turn[2])
  # a slow drift of the heading and a quick zigzag about it: cracks run
  # straight on the large scale and jagged on the small
  drift <- cumsum(rnorm(n, 0, sd_turn / 5))
  jitter <- as.vector(stats::filter(rnorm(n, 0, sd_turn * 2), 0.6, method = "recursive"))
  theta <- heading + drift + jitter
  y <- start[1] + cumsum(sin(theta)); x <- start[2] + cumsum(cos(theta))
  along <- smooth_series(n)
  piece <- data.frame(y = y, x = x,
                      width = pmax(0.9, width * exp(0.3 * along)),
                      contrast = pmin(0.8, runif(1, s$contrast[1], s$contrast[2]) *
                                        (1 + 0.2 * smooth_series(n))))
  keep <- piece$y > -20 & piece$y < h + 20 & piece$x > -20 & piece$x < w + 20
  pieces <- list(piece[keep, ])
  at <- which(runif(n) < s$branch & seq_len(n) > 10L)
  for (i in utils::head(at, 6L))
    pieces <- c(pieces, crack_walk(h, w, modifyList(s, list(branch = s$branch / 3)),
                                   start = c(y[i], x[i]),
                                   heading = theta[i] + sample(c(-1, 1), 1L) * runif(1, 0.4, 1.3),
                                   len = len * runif(1, 0.15, 0.5),
                                   width = max(0.9, piece$width[i] * runif(1, 0.4, 0.8))))
  pieces
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# A smooth series of unit spread along a crack (width and depth change slowly).
smooth_series <- function(n) {
  v <- as.vector(stats::filter(rnorm(n + 60L), rep(1 / 30, 30), sides = 2))
  v <- v[!is.na(v)][seq_len(n)]
  v <- (v - mean(v)) / max(stats::sd(v), 1e-9)
  v[is.na(v)] <- 0
  v
}

# Stamps discs along a polyline resampled every 0.3 px: a pixel's darkness
# is the crack's contrast times the share of it covered, deepest in the
# middle of a wide crack; its core (true mask) is a centre within half the width.
draw_polyline <- function(h, w, p) {
  if (nrow(p) < 2L) return(list(idx = matrix(0L, 0, 2), dark = numeric(), core = logical()))
  seg <- sqrt(diff(p$y)^2 + diff(p$x)^2)
  t <- c(0, cumsum(seg))
  at <- seq(0, max(t), by = 0.3)
  py <- stats::approx(t, p$y, at)$y; px <- stats::approx(t, p$x, at)$y
  pw <- stats::approx(t, p$width, at)$y; pc <- stats::approx(t, p$contrast, at)$y
  R <- ceiling(max(pw) / 2) + 1L
  off <- expand.grid(dy = -R:R, dx = -R:R)
  iy <- rep(round(py), each = nrow(off)) + off$dy
  ix <- rep(round(px), each = nrow(off)) + off$dx
  d <- sqrt((iy - rep(py, each = nrow(off)))^2 + (ix - rep(px, each = nrow(off)))^2)
  half <- rep(pw / 2, each = nrow(off))
  cov <- pmin(pmax(half + 0.5 - d, 0), 1)
  depth <- rep(pc, each = nrow(off)) * cov * (0.75 + 0.25 * pmax(0, 1 - d / pmax(half, 1)))
  ok <- iy >= 1 & iy <= h & ix >= 1 & ix <= w & cov > 0
  cell <- (ix[ok] - 1) * h + iy[ok]
  depth <- depth[ok]; core <- d[ok] <= half[ok]
  # the deepest stamp of each pixel decides it
  o <- order(cell, -depth)
  first <- !duplicated(cell[o])
  coreany <- tapply(core, cell, any)
  cells <- cell[o][first]
  list(idx = cbind((cells - 1) %% h + 1, (cells - 1) %/% h + 1), dark = depth[o][first],
       core = as.vector(coreany[as.character(cells)]))
}

# Alligator (fatigue) cracking: the borders of warped Voronoi cells inside
# one or two patches of the picture.
alligator_net <- function(h, w) {
  dark <- matrix(0, h, w); mask <- matrix(FALSE, h, w)
  for (patch in seq_len(if (runif(1) < 0.3) 2L else 1L)) {
    ph <- round(runif(1, 0.3, 0.55) * h); pw <- round(runif(1, 0.25, 0.5) * w)
    y0 <- sample(0:(h - ph), 1L); x0 <- sample(0:(w - pw), 1L)
    cellsize <- runif(1, 30, 55)
    k <- max(6L, round(ph * pw / cellsize^2))
    sy <- runif(k, -10, ph + 10); sx <- runif(k, -10, pw + 10)
    wy <- 5 * value_noise(ph, pw, 25); wx <- 5 * value_noise(ph, pw, 25)
    yy <- as.vector(row(wy)) + as.vector(wy); xx <- as.vector(col(wx)) + as.vector(wx)
    d <- sqrt(outer(yy, sy, "-")^2 + outer(xx, sx, "-")^2)
    two <- apply(d, 1L, function(v) { v <- sort.int(v, partial = 1:2); v[1:2] })
    b <- (two[2, ] - two[1, ]) / 2
    width <- pmax(1, runif(1, 1, 3) * exp(0.3 * as.vector(value_noise(ph, pw, 30))))
    # the network fades out towards the patch's border, as real fatigue areas do
    ey <- pmin(as.vector(row(wy)), ph - as.vector(row(wy)) + 1) / (0.15 * ph)
    ex <- pmin(as.vector(col(wx)), pw - as.vector(col(wx)) + 1) / (0.15 * pw)
    fade <- pmin(1, ey, ex)
    core <- b <= width / 2 & fade > 0.35
    cov <- pmin(pmax(width / 2 + 0.5 - b, 0), 1) * pmin(1, fade / 0.35)
    contrast <- runif(1, 0.3, 0.6) * (1 + 0.15 * as.vector(value_noise(ph, pw, 40)))
    idx <- cbind(y0 + as.vector(row(wy)), x0 + as.vector(col(wx)))
    dark[idx] <- pmax(dark[idx], contrast * cov)
    mask[idx[core, , drop = FALSE]] <- TRUE
  }
  list(dark = dark, mask = mask)
}

# --- distractors ---------------------------------------------------------

# Dark and bright things that are not cracks: tyre marks, lane paint, oil
# stains, wet patches.  Each kind brings its own, and any photo may get a
# small stain.
add_distractors <- function(m, kind) {
  h <- nrow(m); w <- ncol(m)
  if (kind %in% c("tyre_marks", "no_crack") || runif(1) < 0.1) m <- m * tyre_marks(h, w)
  if (kind == "lane_marking" || (kind == "no_crack" && runif(1) < 0.4)) m <- lane_paint(m)
  n_stains <- switch(kind, oil_wet = sample(1:4, 1L), no_crack = sample(0:2, 1L),
                     if (runif(1) < 0.25) 1L else 0L)
  for (i in seq_len(n_stains)) m <- m * stain(h, w, runif(1, 12, 55), runif(1, 0.45, 0.75))
  if (kind == "oil_wet" || runif(1) < 0.15) m <- m * stain(h, w, runif(1, 60, 180), runif(1, 0.75, 0.9),
                                                         soft = 0.35)
  m
}

# Long dark bands along the road, soft across, slightly curving; a factor
# on the brightness.
tyre_marks <- function(h, w) {
  along_rows <- runif(1) < 0.5
  n <- if (along_rows) w else h
  across <- if (along_rows) h else w
  f <- matrix(1, h, w)
  centre <- runif(1, 0.15, 0.6) * across
  gap <- runif(1, 0.25, 0.45) * across
  for (c0 in c(centre, centre + gap)[seq_len(sample(1:2, 1L))]) {
    half <- runif(1, 10, 28)
    c_t <- c0 + runif(1, 5, 25) * sin(seq_len(n) / runif(1, 150, 400) + runif(1, 0, 6))
    pos <- seq_len(across)
    d <- abs(outer(pos, c_t, "-")) / half
    depth <- runif(1, 0.1, 0.28) * (1 + 0.3 * value_noise(across, n, 6, 40))
    band <- 1 - depth * pmax(0, 1 - d^2)
    f <- f * (if (along_rows) band else t(band))
  }
  f
}

# A worn painted line: bright, hard-edged, with patches where the paint has
# gone and the surface shows through.
lane_paint <- function(m) {
  h <- nrow(m); w <- ncol(m)
  theta <- runif(1, -0.3, 0.3) + if (runif(1) < 0.5) 0 else pi / 2
  c0 <- c(runif(1, 0.2, 0.8) * h, runif(1, 0.2, 0.8) * w)
  d <- abs((row(m) - c0[1]) * cos(theta) - (col(m) - c0[2]) * sin(theta))
  half <- runif(1, 12, 30)
  worn <- value_noise(h, w, 6) > runif(1, 0.6, 1.4)
  paint <- d <= half & !worn
  m[paint] <- runif(1, 215, 245) + 6 * rnorm(sum(paint))
  m
}

# A stain: a blob with a noisy border, darker inside; a factor on the brightness.
stain <- function(h, w, radius, factor, soft = 0.08) {
  cy <- runif(1, 0, h); cx <- runif(1, 0, w)
  d <- sqrt((row(matrix(0, h, w)) - cy)^2 + (col(matrix(0, h, w)) - cx)^2) / radius
  edge <- d + 0.25 * value_noise(h, w, radius / 2)
  inside <- pmin(1, pmax(0, (1 - edge) / soft))
  1 - (1 - factor) * inside * (1 + 0.1 * value_noise(h, w, 5))
}

# --- light ---------------------------------------------------------------

# Light over the whole picture: a gradient, vignetting about a point off the
# centre, and for some kinds a hard-edged shadow of a pole or a person.
lighting <- function(h, w, kind) {
  strong <- kind == "vignette_gradient"
  y <- (row(matrix(0, h, w)) - 1) / (h - 1); x <- (col(matrix(0, h, w)) - 1) / (w - 1)
  a <- runif(1, 0, 2 * pi)
  g <- (y - 0.5) * sin(a) + (x - 0.5) * cos(a)
  g <- (g - min(g)) / (max(g) - min(g))
  light <- 1 - runif(1, if (strong) 0.3 else 0.03, if (strong) 0.5 else 0.25) * g
  r2 <- ((y - runif(1, 0.3, 0.7))^2 + (x - runif(1, 0.3, 0.7))^2) / 0.5
  light <- light * (1 - runif(1, if (strong) 0.35 else 0.05, if (strong) 0.6 else 0.3) * r2)
  if (kind == "hard_shadow" || (kind == "no_crack" && runif(1) < 0.5) || runif(1) < 0.08)
    light <- light * shadow(h, w)
  pmax(light, 0.15)
}

# A pole's shadow (a band from one border) and perhaps a person's (a body
# ellipse on a leg band); the edge is sharp, one to three pixels wide.
shadow <- function(h, w) {
  yy <- row(matrix(0, h, w)); xx <- col(matrix(0, h, w))
  theta <- runif(1, 0, pi)
  c0 <- c(runif(1, 0.2, 0.8) * h, runif(1, 0.2, 0.8) * w)
  sd_line <- abs((yy - c0[1]) * cos(theta) - (xx - c0[2]) * sin(theta)) - runif(1, 8, 30)
  inside <- sd_line
  if (runif(1) < 0.5) {
    e <- sqrt(((yy - c0[1]) / runif(1, 40, 90))^2 + ((xx - c0[2]) / runif(1, 25, 50))^2)
    inside <- pmin(inside, (e - 1) * 30)
  }
  soft <- runif(1, 0.7, 2.5)
  cover <- 1 / (1 + exp(inside / soft))
  1 - runif(1, 0.3, 0.55) * cover
}

# --- optics and camera ---------------------------------------------------

# A separable Gaussian blur, the border value repeated.
gaussian_blur <- function(m, sigma) {
  r <- ceiling(3 * sigma)
  k <- exp(-(-r:r)^2 / (2 * sigma^2)); k <- k / sum(k)
  h <- nrow(m); w <- ncol(m)
  out <- matrix(0, h, w)
  for (j in seq_along(k)) out <- out + k[j] * m[pmin(pmax(seq_len(h) + j - r - 1L, 1L), h), ]
  m <- out; out <- matrix(0, h, w)
  for (j in seq_along(k)) out <- out + k[j] * m[, pmin(pmax(seq_len(w) + j - r - 1L, 1L), w)]
  out
}

# Through a JPEG file and back when the jpeg package is installed.
jpeg_roundtrip <- function(m, quality) {
  if (!requireNamespace("jpeg", quietly = TRUE)) return(m)
  raw <- jpeg::writeJPEG(m / 255, target = raw(), quality = quality)
  back <- jpeg::readJPEG(raw)
  if (length(dim(back)) == 3L) back <- back[, , 1L]
  back * 255
}
