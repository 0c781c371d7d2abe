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

auto_threshold <- function(image, origin = c("bottom", "top"), threads = quarnel_threads()) {
  input <- grey_input(image, origin, !missing(origin), scale_warning = FALSE)
  image <- input$image
  top <- input$origin == "top" && length(dim(image)) == 2L
  if (top) image <- flip_rows(image)
  d <- ridge_detector(image, threads = threads)
  d$method <- d$detector$summary
  # the image comes back in the layout it was given in
  if (top) d$image <- flip_rows(d$image)
  d[c("image", "threshold", "method", "detector")]
}

ridge_detector <- function(image, settings = detector_settings(),
                           threads = quarnel_threads()) {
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
  level <- as.double(sample_median(values))
  if (!(level > 0)) level <- as.double(max(values))
  rm(values)
  sizes <- detector_sizes(dim(m), settings)
  # the filters take log(m + level * log_offset), the missing values as level
  ridge <- .Call("quarnel_ridge", m, nrow(m), sizes$sigmas, c(settings$edge, settings$sides),
                 as.integer(threads), c(level, level * settings$log_offset),
                 PACKAGE = "quarnel")
  response <- ridge$response
  rm(ridge)
  spread <- robust_spread(if (whole) response else response[finite])
  units <- (response - spread$centre) / spread$scale
  rm(response)
  collect_garbage(length(units))
  if (!whole) units[!finite] <- -Inf
  dim(units) <- dim(m)
  kept <- ridge_clusters(units, settings, sizes)
  collect_garbage(length(units))
  evidence <- evidence_image(units, kept, settings, level)
  if (!whole) evidence$image[!finite] <- NA_real_
  summary <- sprintf(paste0("ridge response at scales %s px, hysteresis %g/%g MAD, ",
                            "clusters at least %.3g px long"),
                     paste(format(sizes$sigmas, digits = 3), collapse = "/"),
                     settings$low, settings$high, sizes$min_length)
  list(image = evidence$image, threshold = evidence$threshold,
       detector = list(method = "ridge", summary = summary, scale = sizes$scale,
                       sigmas = sizes$sigmas, min_length = sizes$min_length,
                       low = settings$low, high = settings$high,
                       compact = settings$compact, level = level,
                       clusters = length(kept$size_kept)))
}

# The detector's settings, chosen on the odd-numbered road photos and the
# synthetic ones (bench/detector.R): the scales as multiples of the image's
# scale unit, the two cuts in MADs of the response, the shortest extent of a
# kept cluster in units, the largest area over squared extent, and the log
# offset as a share of the median grey value.
detector_settings <- function(sigmas = c(1, 2, 4), low = 1.5, high = 4, min_length = 25,
                              compact = 0.15, log_offset = 0.02, unit_side = 320,
                              edge = 0.5, sides = 1)
  list(edge = edge, sides = sides, sigmas = sigmas, low = low, high = high, min_length = min_length,
       compact = compact, log_offset = log_offset, unit_side = unit_side)

# Every size the detector uses, from the image: one unit is the shorter side
# over settings$unit_side pixels (never below one pixel).
detector_sizes <- function(dims, settings) {
  scale <- max(1, min(dims) / settings$unit_side)
  list(scale = scale, sigmas = settings$sigmas * scale,
       min_length = settings$min_length * scale)
}

# The candidate clusters above the low cut, kept when they reach the strict
# cut, are long enough and thin.
ridge_clusters <- function(units, settings, sizes) {
  weak <- units > settings$low
  rows <- nrow(units)
  if (!any(weak)) return(list(mask = weak, size_kept = integer()))
  labels <- .Call("quarnel_components", weak, rows, PACKAGE = "quarnel")
  at <- which(weak)
  lab <- labels[at]
  n <- max(lab)
  strong <- logical(n)
  strong[unique(lab[units[at] > settings$high])] <- TRUE
  x <- (at - 1L) %% rows
  y <- (at - 1L) %/% rows
  size <- tabulate(lab, n)
  extent <- sqrt((group_range(x, lab, n) + 1)^2 + (group_range(y, lab, n) + 1)^2)
  good <- strong & extent >= sizes$min_length & size / extent^2 <= settings$compact
  mask <- logical(length(units))
  mask[at[good[lab]]] <- TRUE
  dim(mask) <- dim(units)
  list(mask = mask, size_kept = size[good])
}

# The evidence as a grey image for the analysis, on the photo's own scale:
# the median grey value on the plain surface, darker the stronger the
# response, level / (1 + units); the threshold is the value of the low cut,
# and rejected candidates are lifted to the surface's level (the picture
# then shows only what was kept as dark; no step of a kept cluster touches them).
evidence_image <- function(units, kept, settings, level) {
  cut <- level / (1 + settings$low)
  margin <- threshold_margin(cut)
  # a few columns at a time, so that the working copies stay small beside
  # the units and the image (every step is per pixel); each block's are
  # collected before the next, or a large photo's would pile up
  image <- matrix(0, nrow(units), ncol(units))
  for (j in column_blocks(units)) {
    e <- level / (1 + pmax(units[, j], 0))
    mask <- kept$mask[, j]
    e[e < cut + margin & !mask] <- level
    image[, j] <- lift_rejected(e, mask, cut)
    collect_garbage(length(units), full = FALSE)
  }
  list(image = image, threshold = cut)
}

# The columns of a matrix in blocks of about 2^20 values.
column_blocks <- function(m) {
  cols <- ncol(m)
  if (cols == 0L) return(list())
  step <- max(1L, (2^20) %/% max(nrow(m), 1L))
  lapply(seq(1L, cols, by = step), function(from) from:min(cols, from + step - 1L))
}
