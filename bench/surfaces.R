# Synthetic photos of other surfaces for bench/detector.R, each with one
# meandering crack and its true mask: masonry with mortar joints, concrete
# with formwork joints, brushed concrete with striations, smooth asphalt
# through JPEG quality 30, a dark photo, and a large one (the asphalt-like
# surface and its crack drawn at three times the size, 1440 x 960).  Base R and stats (and jpeg for
# the JPEG kind, which is left out without it).
#
#   source("bench/surfaces.R"); p <- surface_photo(1, "mortar")

surface_kinds <- c("mortar", "formwork", "striations", "jpeg_blocks", "dark", "large")

surface_photo <- function(seed, kind, rows = 320L, cols = 480L) {
  if (kind == "large") return(large_photo(seed, rows, cols))
  set.seed(seed)
  x <- row(matrix(0, rows, cols))
  y <- col(matrix(0, rows, cols))
  blur <- function(m) {  # a 3 x 3 box, twice
    for (k in 1:2) {
      p <- rbind(m[1, ], m, m[rows, ])
      m <- (p[1:rows, ] + p[2:(rows + 1), ] + p[3:(rows + 2), ]) / 3
      p <- cbind(m[, 1], m, m[, cols])
      m <- (p[, 1:cols] + p[, 2:(cols + 1)] + p[, 3:(cols + 2)]) / 3
    }
    m
  }
  surface <- 150 + blur(matrix(stats::rnorm(rows * cols, sd = 10), rows))
  if (kind == "mortar") {
    course <- 40; brick <- 90
    offset <- ifelse((x %/% course) %% 2 == 0, 0, brick / 2)
    joint <- (x %% course) < 4 | ((y + offset) %% brick) < 4
    surface <- surface * ifelse(joint, 0.7, 1) * (1 + 0.05 * ((x %/% course + y %/% brick) %% 3))
  } else if (kind == "formwork") {
    joint <- abs(x - rows / 2) < 1.5 | abs(y - cols / 3) < 1.5 | abs(y - 2 * cols / 3) < 1.5
    surface <- surface * ifelse(joint, 0.72, 1)
  } else if (kind == "striations") {
    streaks <- blur(matrix(stats::rnorm(rows * cols), rows))
    streaks <- t(apply(streaks, 1L, function(r) stats::filter(r, rep(1 / 15, 15), circular = TRUE)))
    surface <- surface * (1 + 0.5 * streaks)
  } else if (kind == "jpeg_blocks") {
    surface <- 150 + 0.4 * (surface - 150)
  }
  # the crack: a random walk across the picture, 2 or 3 px wide
  centre <- rows * stats::runif(1, 0.3, 0.7) + cumsum(stats::rnorm(cols, sd = 0.8))
  half <- stats::runif(1, 0.6, 1.4)
  mask <- abs(x - rep(centre, each = rows)) <= half & y > cols * 0.1 & y < cols * 0.9
  image <- surface * ifelse(mask, stats::runif(1, 0.55, 0.7), 1)
  image <- image + stats::rnorm(rows * cols, sd = 3)
  if (kind == "dark") image <- image * 0.25
  image <- pmin(pmax(round(image), 0), 255)
  if (kind == "jpeg_blocks") {
    f <- tempfile(fileext = ".jpg")
    on.exit(unlink(f))
    jpeg::writeJPEG(image / 255, f, quality = 0.3)
    image <- round(jpeg::readJPEG(f) * 255)
  }
  list(image = image, mask = mask, kind = kind)
}

# The plain surface and its crack at three times the size: every pixel of
# the small drawing becomes 3 x 3, smoothed by a 3 x 3 box so that the grain
# and the crack's edges are as soft as a camera's, then fresh sensor noise.
large_photo <- function(seed, rows, cols, zoom = 3L) {
  small <- surface_photo(seed, "plain", rows, cols)
  up <- function(m) m[rep(seq_len(rows), each = zoom), rep(seq_len(cols), each = zoom)]
  image <- up(small$image)
  r <- nrow(image); c <- ncol(image)
  p <- rbind(image[1, ], image, image[r, ])
  image <- (p[1:r, ] + p[2:(r + 1), ] + p[3:(r + 2), ]) / 3
  p <- cbind(image[, 1], image, image[, c])
  image <- (p[, 1:c] + p[, 2:(c + 1)] + p[, 3:(c + 2)]) / 3
  set.seed(seed + 1000L)
  image <- pmin(pmax(round(image + stats::rnorm(r * c, sd = 2)), 0), 255)
  list(image = image, mask = up(small$mask), kind = "large")
}
