# Drawn cracks of known geometry for the width, network and shape tests.
# Grids are matrices of grey values: 40 inside a crack, 200 outside.

# A straight band: the pixels whose centres lie at distance < w / 2 from the
# line at `theta` degrees through (centre + 0.5 + u, centre + 0.5 + v), and
# within `len` / 2 of that point along the line.
band_image <- function(w, theta, u = 0, v = 0, len = max(20 * w, 60)) {
  n <- ceiling(len + 2 * w + 10)
  m <- matrix(200, n, n)
  th <- theta * pi / 180
  x <- row(m) - (n / 2 + 0.5 + u)
  y <- col(m) - (n / 2 + 0.5 + v)
  along <- x * cos(th) + y * sin(th)
  across <- -x * sin(th) + y * cos(th)
  m[abs(across) < w / 2 & abs(along) <= len / 2] <- 40
  m
}

# Straight strokes of width w with flat ends, each c(x0, y0, x1, y1) from one
# centre-line end to the other.
draw_strokes <- function(m, strokes, w) {
  for (s in strokes) {
    d <- s[3:4] - s[1:2]
    len <- sqrt(sum(d^2))
    u <- d / len
    x <- row(m) - s[1]
    y <- col(m) - s[2]
    along <- x * u[1] + y * u[2]
    m[abs(-x * u[2] + y * u[1]) < w / 2 & along >= 0 & along <= len] <- 40
  }
  m
}

stroke_length <- function(strokes) sum(vapply(strokes, function(s) sqrt(sum((s[3:4] - s[1:2])^2)), 1))

# A result holding every crack pixel of m as one cluster, with a one-pixel
# path: for what reads the clusters only.
cluster_result <- function(m) {
  cl <- which(m < 100, arr.ind = TRUE)
  structure(list(crackpaths = list(as.integer(cl[1, ])),
                 cracks = c(0, nrow(cl), cl[1, ], cl[1, ]),
                 crackclusters = list(as.integer(t(cl)))),
            class = "quarnel", grid = c(W = nrow(m), H = ncol(m)))
}

measured <- function(m, minSize = 0)
  quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = minSize, quiet = TRUE)

# The analysis's own path, without the stretch of `cut` pixels' length at
# either end.
inner_points <- function(path, cut) {
  p <- matrix(path, ncol = 2, byrow = TRUE)
  s <- c(0, cumsum(sqrt(rowSums(diff(p)^2))))
  s >= cut & s <= s[length(s)] - cut
}

# The 8-connected parts of a logical matrix.
count_parts <- function(on, steps = as.matrix(expand.grid(-1:1, -1:1))) {
  seen <- matrix(FALSE, nrow(on), ncol(on))
  parts <- 0L
  for (start in which(on)) {
    if (seen[start]) next
    parts <- parts + 1L
    stack <- start
    seen[start] <- TRUE
    while (length(stack)) {
      p <- arrayInd(stack[1], dim(on))
      stack <- stack[-1]
      nb <- sweep(steps, 2, p, `+`)
      nb <- nb[nb[, 1] >= 1 & nb[, 1] <= nrow(on) & nb[, 2] >= 1 & nb[, 2] <= ncol(on), , drop = FALSE]
      idx <- nb[, 1] + (nb[, 2] - 1) * nrow(on)
      new <- idx[on[idx] & !seen[idx]]
      seen[new] <- TRUE
      stack <- c(stack, new)
    }
  }
  parts
}

# The holes of a logical matrix: 4-connected parts of its background that do
# not reach the border.
count_holes <- function(on) {
  padded <- matrix(FALSE, nrow(on) + 2, ncol(on) + 2)
  padded[-c(1, nrow(padded)), -c(1, ncol(padded))] <- on
  count_parts(!padded, rbind(c(0, 0), c(1, 0), c(-1, 0), c(0, 1), c(0, -1))) - 1L
}

# Arms of width-w strokes from a common centre c0: k arms of length `arm`,
# the first at `rot` degrees, evenly spread (a Y for k = 3, a star beyond).
star_strokes <- function(c0, k, arm, rot = 0) {
  lapply(rot + (seq_len(k) - 1) * 360 / k, function(deg)
    c(c0, c0 + arm * c(cos(deg * pi / 180), sin(deg * pi / 180))))
}

# Two strokes of half-length `arm` crossing at c0 at the angles a and b.
cross_strokes <- function(c0, a, b, arm) {
  lapply(c(a, b), function(deg) {
    u <- arm * c(cos(deg * pi / 180), sin(deg * pi / 180))
    c(c0 - u, c0 + u)
  })
}

# A mesh of k x k cells of side `side` from corner c0, the grid points moved
# by up to `jitter` (an irregular "alligator" pattern when above 0): strokes
# along every cell edge.
mesh_strokes <- function(c0, k, side, jitter = 0) {
  at <- array(0, c(k + 1, k + 1, 2))
  for (i in 0:k) for (j in 0:k) {
    shift <- if (jitter > 0 && i > 0 && i < k && j > 0 && j < k) stats::runif(2, -jitter, jitter) else 0
    at[i + 1, j + 1, ] <- c0 + side * c(i, j) + shift
  }
  out <- list()
  for (i in 0:k) for (j in 0:k) {
    if (i < k) out[[length(out) + 1]] <- c(at[i + 1, j + 1, ], at[i + 2, j + 1, ])
    if (j < k) out[[length(out) + 1]] <- c(at[i + 1, j + 1, ], at[i + 1, j + 2, ])
  }
  out
}

# A crack of width w along the curve given by its centre-line points (a
# matrix of x, y), drawn as the pixels within w / 2 of the polyline.
curve_image <- function(pts, w, pad = 10) {
  lo <- floor(apply(pts, 2, min) - w - pad)
  pts <- sweep(pts, 2, lo)
  m <- matrix(200, ceiling(max(pts[, 1]) + w + pad), ceiling(max(pts[, 2]) + w + pad))
  strokes <- lapply(seq_len(nrow(pts) - 1), function(i) c(pts[i, ], pts[i + 1, ]))
  # each segment as a flat-ended stroke, joints filled by discs
  m <- draw_strokes(m, strokes, w)
  for (i in seq_len(nrow(pts)))
    m[(row(m) - pts[i, 1])^2 + (col(m) - pts[i, 2])^2 < (w / 2)^2] <- 40
  m
}
