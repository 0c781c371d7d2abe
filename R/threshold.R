# The grey cut that was the automatic threshold before the ridge detector
# (R/detector.R), kept for comparison in the bench: for photos whose histogram is one bell, with cracks
# a few per cent of the pixels, uneven light, stains and shadows:
#
# 1. the background is the image's grey-value closing with a square wider
#    than a crack (quarnel_closing), at two sizes (steps 1-4 run for each,
#    and a cluster kept at either is kept): it follows light gradients, vignetting,
#    stains and the sharp edges of shadows and fills only what is narrower
#    than the square.  The image is divided by it, so that a crack is as
#    dark relative to its surroundings in a dim corner as in the middle;
# 2. the relative darkness is measured in robust units (median and MAD of
#    the flattened image), and a pixel is a candidate below a low cut;
# 3. hysteresis: a cluster of candidates is kept only if it holds a pixel
#    below a stricter cut;
# 4. shape: a kept cluster must be thin, its area small against the square
#    of its extent; a stain or a patch of dark grain is compact.
#
# The image returned is the flattened one, brought back to the original
# level, in which every pixel of a rejected cluster is lifted just above
# the threshold.  So the threshold alone selects exactly the kept clusters,
# and quarnel() rerun on that image with that threshold gives the same
# result.

grey_cut_threshold <- function(image) {
  thin <- auto_threshold_with(image, auto_settings())
  wide <- auto_threshold_with(image, wide_settings())
  either_scale(thin, wide)
}

# The settings chosen on the synthetic photos of tools/photos.R and
# tools/photos_check.R (bench/threshold.R, bench/threshold_check.R): the
# closing's square in pixels (at least, and as a share of the shorter
# side), the two cuts in MADs, and the largest area over squared extent a
# kept cluster may have.  A narrow square follows the light closely and
# finds thin cracks in strong grain; a wide one, with stricter cuts, keeps
# wide cracks whole, which the narrow square partly fills in.
auto_settings <- function(closing = 7, closing_share = 0, low = 1.5, high = 3,
                          compact = 0.15)
  list(closing = closing, closing_share = closing_share, low = low, high = high,
       compact = compact)

wide_settings <- function()
  auto_settings(closing = 21, closing_share = 0.04, low = 2, high = 4)

# The clusters kept at either scale, in the narrow scale's flattened image
# and on its threshold: a pixel kept only by the wide scale (lifted in the
# narrow image, or above its threshold) is set just below the threshold.
either_scale <- function(thin, wide) {
  cut <- thin$threshold
  if (!is.finite(cut) || !is.finite(wide$threshold)) return(thin)
  kept <- (thin$image < cut) | (wide$image < wide$threshold)
  kept[is.na(kept)] <- FALSE
  out <- lift_rejected(thin$image, kept, cut)
  out[kept] <- pmin(out[kept], cut - threshold_margin(cut))
  list(image = out, threshold = cut,
       method = paste0(thin$method, "; with ", wide$method))
}

auto_threshold_with <- function(image, settings) {
  m <- grey_matrix(image)
  finite <- is.finite(m)
  if (!any(finite))
    return(list(image = m, threshold = NA_real_, method = "none: no finite grey value"))
  values <- m[finite]
  lowest <- min(values)
  if (lowest == max(values))
    return(list(image = m, threshold = lowest, method = "none: constant image"))

  m[!finite] <- sample_median(values)
  k <- closing_size(dim(m), settings)
  bg <- matrix(.Call("quarnel_closing", m, nrow(m), k, PACKAGE = "quarnel"), nrow(m))
  level <- sample_median(bg)
  # a black patch wider than the square has a background of 0: it is divided
  # by the smallest positive background instead, so that the flattened
  # values stay non-negative and the default step weights positive
  ratio <- lowest >= 0
  if (ratio) {
    floor_bg <- if (any(bg > 0)) min(bg[bg > 0]) else 1
    bg <- pmax(bg, floor_bg)
    if (!(level > 0)) level <- floor_bg
  }
  flat <- if (ratio) m / bg * level else m - bg + level
  # grey values near the double range can overflow in the difference: such a
  # pixel is treated as a missing one, never a crack pixel
  finite <- finite & is.finite(flat)
  flat[!finite] <- NA_real_
  if (!any(finite))
    return(list(image = flat, threshold = NA_real_,
                method = "none: no finite grey value after flattening"))

  spread <- robust_spread(flat[finite])
  low_cut <- spread$centre - settings$low * spread$scale
  high_cut <- spread$centre - settings$high * spread$scale
  kept <- kept_clusters(flat, low_cut, high_cut, settings$compact)
  list(image = lift_rejected(flat, kept, low_cut), threshold = low_cut,
       method = sprintf("closing %d px (%s), hysteresis %g/%g MAD, thin clusters", k,
                        if (ratio) "ratio" else "difference", settings$low, settings$high))
}

# A double matrix of the image's grey values (a vector is one row).
grey_matrix <- function(image) {
  if (!is.numeric(image) || is.object(image) || length(dim(image)) > 2L)
    stop("'image' must be a numeric matrix of grey values (or a numeric vector, ",
         "taken as one row)", call. = FALSE)
  if (is.null(dim(image))) image <- matrix(image, nrow = 1L)
  m <- matrix(as.double(image), nrow(image), ncol(image))
  m
}

# The image itself when it is a plain numeric matrix (the detector only
# reads it), else grey_matrix()'s double copy; the same checks either way.
grey_view <- function(image) {
  plain <- is.numeric(image) && !is.object(image) && length(dim(image)) == 2L &&
    identical(names(attributes(image)), "dim")
  if (plain) image else grey_matrix(image)
}

# Whether every value is finite, without a vector of flags.
all_finite <- function(m) {
  if (!length(m) || anyNA(m)) return(FALSE)
  is.integer(m) || (is.finite(min(m)) && is.finite(max(m)))
}

# The closing's square: odd, at least the minimum, and never wider than
# the image needs.
closing_size <- function(dims, settings) {
  k <- max(settings$closing, settings$closing_share * min(dims))
  k <- min(k, 2 * max(dims) + 1)
  k <- as.integer(round(k))
  k + (k %% 2L == 0L)
}

# A regular sample of at most a million values: plenty for a median, and
# far faster than sorting a large photo.
regular_sample <- function(v) {
  if (length(v) > 1e6) v[seq(1, length(v), length.out = 1e6)] else as.vector(v)
}

sample_median <- function(v) stats::median(regular_sample(v))

# Median and MAD, from a regular sample; the MAD falls back to the mean
# absolute deviation where more than half the values are equal.
robust_spread <- function(v) {
  v <- regular_sample(v)
  centre <- stats::median(v)
  scale <- stats::mad(v, centre)
  if (!(scale > 0)) scale <- mean(abs(v - centre)) * 1.2533
  list(centre = centre, scale = scale)
}

# TRUE for the pixels of the clusters below low_cut that hold a pixel below
# high_cut and are thin.
kept_clusters <- function(flat, low_cut, high_cut, compact) {
  weak <- !is.na(flat) & flat < low_cut
  if (!any(weak)) return(weak)
  labels <- .Call("quarnel_components", weak, nrow(flat), PACKAGE = "quarnel")
  at <- which(weak)
  lab <- labels[at]
  n <- max(lab)
  strong <- logical(n)
  strong[unique(lab[flat[at] < high_cut])] <- TRUE
  x <- (at - 1L) %% nrow(flat)
  y <- (at - 1L) %/% nrow(flat)
  size <- tabulate(lab, n)
  extent_sq <- (group_range(x, lab, n) + 1)^2 + (group_range(y, lab, n) + 1)^2
  good <- strong & size / extent_sq <= compact
  keep <- logical(length(flat))
  keep[at[good[lab]]] <- TRUE
  dim(keep) <- dim(flat)
  keep
}

# max - min of v within each of the groups 1..n.
group_range <- function(v, group, n) {
  hi <- lo <- numeric(n)
  o <- order(group, v)
  g <- group[o]
  first <- !duplicated(g)
  last <- !duplicated(g, fromLast = TRUE)
  lo[g[first]] <- v[o][first]
  hi[g[last]] <- v[o][last]
  hi - lo
}

# Kept pixels are set safely below the threshold and every other pixel
# below it, or too close above it, safely above, so that the analysis,
# which compares in single precision, sees exactly the kept set.  Only the
# pixels near or below the threshold are touched (kept ones are among them).
lift_rejected <- function(flat, kept, cut) {
  margin <- threshold_margin(cut)
  near <- which(flat < cut + margin)
  flat[near] <- ifelse(kept[near], pmin(flat[near], cut - margin), cut + margin)
  flat
}


# How far kept and lifted pixels stand from the threshold: far more than a
# float's rounding, far less than any grey-value step.
threshold_margin <- function(cut) max(abs(cut), 1e-30) * 1e-5
