# The default detector (threshold = "auto"): dark lines found by their
# shape, not by a grey cut.  (R/detector.R holds the trained one.)
#
# 1. the grey values are taken on a log scale, so that a crack's response
#    is its depth relative to the surface around it (a dim corner, a photo
#    at 0.6 of the light, a gamma change all scale it alike);
# 2. a multi-scale Hessian ridge response (native, quarnel_ridge): large
#    across a line darker than both its sides, near zero on a round pore or
#    a grain, negative on a bright line; the scales grow with the image
#    (its shorter side, or `pixel_size` when the caller gives one);
# 3. the response in robust units (median and MAD over the image), and
#    hysteresis: candidates above a low cut, clusters kept only when they
#    hold a pixel above a strict one;
# 4. per-cluster evidence: long enough for the scale, thin (area small
#    against its extent squared), and with a mean response that stands out.
#
# The interface every detector follows (the trained one and the bridging
# of fragments plug in here): a function of the grey matrix that returns
#
#   list(image = evidence, threshold = number, detector = list(method = ..., ...))
#
# where `image` has the photo's shape and the pixels of kept clusters, and
# only those, below `threshold`; every value is at least 0, so the default
# alpha and beta give positive step weights.  The analysis then runs on
# `image`: quarnel(image, threshold = threshold) reproduces the result.

auto_threshold <- function(image, origin = c("bottom", "top"), threads = quarnel_threads(),
                           pixel_size = NULL) {
  threads <- check_threads(threads)
  pixel_size <- check_positive(pixel_size, "pixel_size", or_null = TRUE)
  input <- grey_input(image, origin, !missing(origin), scale_warning = FALSE)
  image <- input$image
  top <- input$origin == "top" && length(dim(image)) == 2L
  if (top) image <- flip_rows(image)
  d <- ridge_detector(image, threads = threads, pixel_size = pixel_size)
  d$method <- d$detector$summary
  # the image comes back in the layout it was given in
  if (top) d$image <- flip_rows(d$image)
  d[c("image", "threshold", "method", "detector")]
}

ridge_detector <- function(image, settings = detector_settings(),
                           threads = quarnel_threads(), pixel_size = NULL) {
  # the image as it is when it is a plain matrix (a photo's integers are not
  # copied to doubles: the native filters read them), and `finite` just TRUE
  # when every value is, which spares the per-pixel copies below
  m <- grey_view(image)
  finite <- if (all_finite(m)) TRUE else is.finite(m)
  whole <- isTRUE(finite)
  none <- function(why, threshold = NA_real_)
    list(image = grey_matrix(image), threshold = threshold,
         detector = list(method = "none", summary = paste("none:", why)))
  if (!any(finite)) return(none("no finite grey value"))
  values <- if (whole) m else m[finite]
  lowest <- as.double(min(values))
  # quarnel() refuses these before it gets here; called on its own the
  # detector finds nothing in them
  if (lowest < 0) return(none("negative grey values"))
  if (lowest == max(values)) return(none("constant image", lowest))
  level <- as.double(stats::median(spread_sample(values)))
  if (!(level > 0)) level <- as.double(max(values))
  rm(values)
  sizes <- detector_sizes(dim(m), settings, pixel_size)
  # the filters take log(m + level * log_offset), the missing values as level
  # the response and the centre lines only (quarnel_ridge also gives the
  # winning scales and the angles)
  ridge <- .Call("quarnel_ridge_lines", m, nrow(m), sizes$sigmas,
                 c(settings$edge, settings$sides), as.integer(threads),
                 c(level, level * settings$log_offset), PACKAGE = "quarnel")
  response <- ridge$response
  centre <- ridge$centre
  rm(ridge)
  spread <- robust_spread(spread_sample(if (whole) response else response[finite]))
  units <- (response - spread$centre) / spread$scale
  rm(response)
  collect_garbage(length(units))
  if (!whole) units[!finite] <- -Inf
  dim(units) <- dim(m)
  kept <- ridge_clusters(units, centre, spread, settings, sizes, threads)
  rm(centre)
  collect_garbage(length(units))
  evidence <- evidence_image(units, kept, settings, level, threads)
  if (!whole) evidence$image[!finite] <- NA_real_
  summary <- sprintf(paste0("ridge response at scales %s px, hysteresis %g/%g MAD, ",
                            "clusters at least %.3g px long, %d joint lines out"),
                     paste(format(sizes$sigmas, digits = 3), collapse = "/"),
                     settings$low, settings$high, sizes$min_length, kept$joints)
  list(image = evidence$image, threshold = evidence$threshold,
       detector = list(method = "ridge", summary = summary, pixel_size = pixel_size,
                       scale = sizes$scale, sigmas = sizes$sigmas,
                       min_length = sizes$min_length, straight = sizes$straight,
                       joint_gap = sizes$joint_gap, joint_reach = sizes$joint_reach,
                       joint_share = sizes$joint_share, joint_lines = kept$joints,
                       low = settings$low, high = settings$high, depth = settings$depth,
                       compact = settings$compact, level = level,
                       clusters = length(kept$size_kept)))
}

# A regular sample of at most n values, for the level and the spread: a
# fifth of a million values pins a median to a fraction of a MAD's width,
# and sorting them is cheap next to the filters.
spread_sample <- function(v, n = 2e5) {
  if (length(v) > n) v[seq(1, length(v), length.out = n)] else as.vector(v)
}

# The detector's settings, chosen on the odd-numbered road photos and the
# synthetic ones (bench/detector.R): the scales as multiples of the image's
# scale unit, the two cuts in MADs of the response, the shortest extent of a
# kept cluster in units, the largest area over squared extent, and the log
# offset as a share of the median grey value.
detector_settings <- function(sigmas = c(1, 2, 4), low = 1.25, high = 4, min_length = 25,
                              compact = 0.15, log_offset = 0.02, unit_side = 320, unit_mm = 1,
                              edge = 0.5, sides = 1, straight = 60, joint_share = 0.6,
                              depth = 0.02)
  list(edge = edge, sides = sides, sigmas = sigmas, low = low, high = high,
       min_length = min_length, compact = compact, log_offset = log_offset,
       unit_side = unit_side, unit_mm = unit_mm, straight = straight,
       joint_share = joint_share, depth = depth)

# Every size the detector uses, from the image: one unit is the shorter side
# over settings$unit_side pixels (never below one pixel), or, with a pixel
# size (in mm, the tables' unit), settings$unit_mm over it (never below half
# a pixel): a photo taken closer gets wider filters, whatever its pixel count.
detector_sizes <- function(dims, settings, pixel_size = NULL) {
  scale <- if (is.null(pixel_size)) max(1, min(dims) / settings$unit_side)
           else min(1000, max(0.5, settings$unit_mm / pixel_size))
  list(scale = scale, sigmas = settings$sigmas * scale,
       min_length = settings$min_length * scale, straight = settings$straight * scale,
       joint_gap = 2 * max(settings$sigmas) * scale, joint_share = settings$joint_share,
       joint_reach = max(settings$sigmas) * scale)
}

# The candidate clusters above the low cut, kept when they reach the strict
# cut, are long enough and thin (native: quarnel_ridge_clusters), and do not
# run along a family of joints.
ridge_clusters <- function(units, centre, spread, settings, sizes, threads = 1L) {
  rows <- nrow(units)
  weak <- units > settings$low
  if (!any(weak)) return(list(labels = NULL, good = logical(), size_kept = integer(),
                              joints = 0L))
  joints <- joint_pixels(weak & centre, sizes, threads)
  exclude <- if (joints$lines > 0L) on_joint_lines(weak, joints, sizes$joint_reach)
  rm(weak)
  cuts <- c(settings$low, settings$high, settings$depth, spread$centre, spread$scale,
            sizes$min_length, settings$compact)
  found <- .Call("quarnel_ridge_clusters", units, rows, cuts, exclude, PACKAGE = "quarnel")
  rm(exclude)
  good <- found$good
  if (length(joints$angles) && length(good)) {
    at <- which(found$labels > 0L)
    lab <- found$labels[at]
    good <- good & !along_joints((at - 1L) %% rows, (at - 1L) %/% rows, lab, found$size,
                                 joints$angles)
  }
  list(labels = found$labels, good = good, size_kept = found$size[good],
       joints = joints$lines)
}

# Joints: straight runs of candidates at least sizes$straight long that
# come in families, parallel lines at other offsets or lines square to
# them (a wall's courses and perpends, a formwork's grid, a tiling).  A
# crack may be straight for a while, but a second straight crack at the
# same angle or square to it is rare; a meandering one has no long runs.
joint_pixels <- function(centre, sizes, threads) {
  # on a grid of blocks of the scale unit (the work per unit of the picture
  # stays the same whatever its pixel count): the centre lines, widened by
  # a block either way, straight within a block's play
  f <- max(1L, as.integer(floor(sizes$scale)))
  blocks <- block_any(centre, f)
  rows <- nrow(blocks)
  none <- list(angle = numeric(), rho = numeric(), lines = 0L, angles = numeric())
  weak <- dilate_square(blocks, 1L)
  len <- sizes$straight / f
  gap <- sizes$joint_gap / f
  n_dir <- as.integer(min(720, max(8, ceiling(pi * len / 2))))
  # only the runs of len or more count below: the shorter ones are not kept
  runs <- .Call("quarnel_straight_runs", weak, rows, n_dir, as.integer(threads),
                as.double(len), PACKAGE = "quarnel")
  at <- which(runs$run >= len & blocks)
  if (!length(at)) return(none)
  d <- runs$dir[at]
  a <- pi * (d - 1) / n_dir
  x <- (at - 1L) %% rows
  y <- (at - 1L) %/% rows
  rho <- -x * sin(a) + y * cos(a)
  # the lines of each direction: offsets split where they leave a gap
  o <- order(d, rho)
  new_line <- c(TRUE, diff(d[o]) != 0 | diff(rho[o]) > gap)
  line <- integer(length(at))
  line[o] <- cumsum(new_line)
  support <- tabulate(line)
  l_dir <- d[o][new_line]
  real <- support >= len
  if (sum(real) < 2L) return(none)
  ids <- which(real)
  ang <- pi * (l_dir[ids] - 1) / n_dir
  cx <- vapply(split(x, line), mean, 0)[ids]
  cy <- vapply(split(y, line), mean, 0)[ids]
  # a joint crosses the picture: its run covers most of the chord of the
  # picture through it (a straight piece of a crack is shorter)
  along <- x * cos(a) + y * sin(a)
  span <- (vapply(split(along, line), max, 0) - vapply(split(along, line), min, 0))[ids]
  across <- span >= sizes$joint_share * picture_chord(cx, cy, ang, dim(blocks))
  ids <- ids[across]; ang <- ang[across]; cx <- cx[across]; cy <- cy[across]
  if (length(ids) < 2L) return(none)
  tol <- 2.5 * pi / n_dir
  turn <- abs(outer(ang, ang, "-")) %% pi
  turn <- pmin(turn, pi - turn)
  # how far line i's middle lies off line j: a line's own continuation (a
  # long crack seen in pieces) lies on it, a second joint beside it
  off <- abs(outer(cx, sin(ang)) * -1 + outer(cy, cos(ang)) -
             matrix(-cx * sin(ang) + cy * cos(ang), length(ids), length(ids), byrow = TRUE))
  apart <- off > gap & t(off) > gap
  parallel <- turn <= tol & apart
  square <- abs(turn - pi / 2) <= tol
  # pieces of one line (a long crack, gently bent, seen in pieces of
  # neighbouring directions: a small turn, not apart) count once; a family
  # is at least three lines, each parallel or square to another
  same <- turn <= 4 * tol & !apart
  piece <- connected_groups(same)
  related <- rowsum((parallel | square) + 0, piece, reorder = TRUE)
  related <- t(rowsum(t(related), piece, reorder = TRUE)) > 0
  diag(related) <- FALSE
  members <- which(rowSums(related) > 0)
  if (length(members) < 3L) return(none)
  family <- ids[piece %in% members]
  # each joint as a whole line in pixels: its angle and its offset, from
  # the middles of its blocks
  keep <- line %in% family
  half <- (f - 1) / 2
  a_px <- a[keep]
  rho_px <- -(x[keep] * f + half) * sin(a_px) + (y[keep] * f + half) * cos(a_px)
  by_line <- line[keep]
  list(angle = vapply(split(a_px, by_line), `[`, 0, 1),
       rho = vapply(split(rho_px, by_line), stats::median, 0),
       lines = length(family), angles = unique(ang[match(family, ids)]))
}

# The pixels within reach of one of the joint lines (angle, rho): a joint is
# straight across the picture, so its stubs at a crossing go with it.
on_joint_lines <- function(weak, joints, reach) {
  at <- which(weak)
  x <- (at - 1L) %% nrow(weak)
  y <- (at - 1L) %/% nrow(weak)
  near <- logical(length(at))
  for (k in seq_along(joints$angle)) {
    a <- joints$angle[[k]]
    near <- near | abs(-x * sin(a) + y * cos(a) - joints$rho[[k]]) <= reach
  }
  mask <- logical(length(weak))
  mask[at[near]] <- TRUE
  dim(mask) <- dim(weak)
  mask
}

# The connected groups of a symmetric logical matrix, numbered 1, 2, ...
connected_groups <- function(adjacent) {
  n <- nrow(adjacent)
  group <- seq_len(n)
  repeat {
    # every node takes the smallest group among itself and its neighbours
    low <- vapply(seq_len(n), function(i) min(group[adjacent[i, ] | seq_len(n) == i]), 0L)
    if (identical(low, group)) break
    group <- low
  }
  match(group, unique(group))
}

# TRUE for the blocks of f x f pixels that hold a TRUE pixel.
block_any <- function(mask, f) {
  if (f == 1L) return(mask)
  rows <- nrow(mask)
  at <- which(mask)
  br <- ceiling(rows / f)
  out <- matrix(FALSE, br, ceiling(ncol(mask) / f))
  out[((at - 1L) %% rows) %/% f + 1L + ((at - 1L) %/% rows %/% f) * br] <- TRUE
  out
}

# TRUE for the clusters that are straight bars along a joint family's
# directions or square to them: the short joints of the grid (a wall's
# perpends between two courses) that are too short for a family of their
# own.  A bar of width w has a spread across its axis of w / sqrt(12); a
# crack's piece, meandering, spreads more.
along_joints <- function(x, y, lab, size, angles, spread = 0.4, tol = 5 * pi / 180) {
  m <- rowsum(cbind(x, y, x * x, y * y, x * y), lab, reorder = TRUE) / size
  vxx <- m[, 3] - m[, 1]^2; vyy <- m[, 4] - m[, 2]^2; vxy <- m[, 5] - m[, 1] * m[, 2]
  half <- (vxx + vyy) / 2
  root <- sqrt(((vxx - vyy) / 2)^2 + vxy^2)
  major <- half + root
  minor <- pmax(half - root, 0)
  length <- sqrt(12 * major)
  width <- size / pmax(length, 1)
  axis <- 0.5 * atan2(2 * vxy, vxx - vyy)
  turn <- abs(outer(axis, angles, "-")) %% (pi / 2)
  turn <- pmin(turn, pi / 2 - turn)
  aligned <- rowSums(turn <= tol) > 0
  aligned & sqrt(minor) <= spread * width
}

# The length of the line through (cx, cy) at angle a inside a picture of
# dims pixels.
picture_chord <- function(cx, cy, a, dims) {
  interval <- function(c, v, hi) {
    v <- ifelse(abs(v) < 1e-9, 1e-9, v)
    t1 <- (0 - c) / v; t2 <- (hi - c) / v
    cbind(pmin(t1, t2), pmax(t1, t2))
  }
  ix <- interval(cx, cos(a), dims[1] - 1)
  iy <- interval(cy, sin(a), dims[2] - 1)
  pmax(pmin(ix[, 2], iy[, 2]) - pmax(ix[, 1], iy[, 1]), 0)
}

# TRUE within r pixels (a square) of a TRUE pixel.
dilate_square <- function(mask, r) {
  r <- as.integer(r)
  if (r < 1L || !any(mask)) return(mask)
  box <- function(m) {  # along the columns of m: the sum over +-r
    n <- nrow(m)
    c <- rbind(0, apply(m, 2L, cumsum))
    hi <- pmin(seq_len(n) + r, n) + 1L
    lo <- pmax(seq_len(n) - r, 1L)
    c[hi, , drop = FALSE] - c[lo, , drop = FALSE]
  }
  out <- t(box(t(box(mask + 0)))) > 0
  dim(out) <- dim(mask)
  out
}

# The evidence as a grey image for the analysis, on the photo's own scale:
# the median grey value on the plain surface, darker the stronger the
# response, level / (1 + units); the threshold is the value of the low cut,
# and rejected candidates are lifted to the surface's level (the picture
# then shows only what was kept as dark; no step of a kept cluster touches
# them).  Native, per pixel (quarnel_ridge_evidence).
evidence_image <- function(units, kept, settings, level, threads = 1L) {
  cut <- level / (1 + settings$low)
  labels <- if (is.null(kept$labels)) integer(length(units)) else kept$labels
  image <- .Call("quarnel_ridge_evidence", units, labels, kept$good,
                 c(level, settings$low), as.integer(threads), PACKAGE = "quarnel")
  dim(image) <- dim(units)
  list(image = image, threshold = cut)
}
