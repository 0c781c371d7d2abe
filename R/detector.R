# A crack detector learned from the user's own labelled photos: a random
# forest (ranger) on per-pixel features computed natively, trained on
# class-balanced pixel samples.  Its evidence map is a grey image on the
# 0-255 scale in which crack pixels are dark, round(255 * (1 - p)) for the
# forest's crack probability p, and its threshold is the cut chosen on the
# training photos, so the analysis runs on it as on any photo.

train_detector <- function(images, masks, trees = 20L, pixels = 20000L, max_depth = 10L,
                           min_size = 20L, seed = 1L, threads = quarnel_threads(),
                           quiet = FALSE) {
  need_ranger()
  photos <- as_photo_list(images, "images")
  labels <- as_photo_list(masks, "masks")
  if (length(photos) != length(labels))
    stop(sprintf("'masks' must have one mask per image: %d images, %d masks",
                 length(photos), length(labels)), call. = FALSE)
  if (!length(photos)) stop("'images' must hold at least one photo", call. = FALSE)
  settings <- list(trees = check_whole(trees, "trees", lower = 1),
                   pixels = check_whole(pixels, "pixels", lower = 2),
                   max_depth = check_whole(max_depth, "max_depth", lower = 1),
                   min_size = check_whole(min_size, "min_size", lower = 0),
                   seed = check_whole(seed, "seed", lower = -.Machine$integer.max))
  threads <- check_threads(threads)
  check_flag(quiet, "quiet")

  k <- length(photos)
  steps <- k + (if (k >= cv_min_photos) min(k, cv_max_folds) else 0L) + 1L
  progress <- training_progress(steps, quiet)
  on.exit(progress$done(), add = TRUE)

  grey <- vector("list", k)
  crack <- vector("list", k)
  samples <- vector("list", k)
  quota <- ceiling(settings$pixels / k)
  for (i in seq_len(k)) {
    grey[[i]] <- photo_matrix(photos[[i]], i)
    crack[[i]] <- mask_matrix(labels[[i]], i, dim(grey[[i]]))
    samples[[i]] <- photo_samples(grey[[i]], crack[[i]], quota, settings$seed + i, threads)
    progress$step(sprintf("features of photo %d of %d", i, k))
  }

  folds <- NULL
  if (k >= cv_min_photos) {
    folds <- rep_len(seq_len(min(k, cv_max_folds)), k)
    chosen <- cut_by_held_out_photos(grey, crack, samples, folds, settings, threads, progress)
  } else {
    chosen <- NULL
  }
  grown <- fit_forest(samples, settings, threads)
  if (is.null(chosen)) chosen <- cut_by_out_of_bag(grown, samples, crack)
  progress$step("forest trained")
  forest <- flat_forest(grown)

  structure(list(
    forest = forest,
    features = feature_names(),
    cut = chosen$cut,
    compact = chosen$compact,
    threshold = evidence_threshold(chosen$cut),
    cv_f1 = chosen$f1,
    cut_method = chosen$method,
    photos = k,
    pixels = vapply(crack, length, numeric(1L)),
    crack_pixels = vapply(crack, sum, numeric(1L)),
    samples = sum(vapply(samples, function(s) nrow(s$x), numeric(1L))),
    settings = settings),
    class = "quarnel_detector")
}

# Photo folds: from this many photos on, the cut is chosen on photos left
# out of the forest that judges them; below, the out-of-bag fallback.
cv_min_photos <- 5L
cv_max_folds <- 5L
# The cuts tried, on the forest's crack probability, and the largest area
# over squared extent a kept cluster may have (1: any shape).
cut_grid <- seq(0.5, 0.95, by = 0.05)
compact_grid <- c(0.1, 0.15, 0.25, 1)

need_ranger <- function() {
  if (!requireNamespace("ranger", quietly = TRUE))
    stop("a trained detector needs the package 'ranger': install it with ",
         "install.packages(\"ranger\")", call. = FALSE)
}

# One photo or several, as a list: a character vector is one path per
# element, a matrix one photo, a list is taken as it is.
as_photo_list <- function(x, name) {
  if (is.character(x)) return(as.list(x))
  if (is.list(x) && !is.data.frame(x)) return(x)
  if (!is.null(dim(x))) return(list(x))
  stop(sprintf("'%s' must be a list of matrices or a character vector of paths", name),
       call. = FALSE)
}

# A photo as the grey matrix quarnel() would analyse: paths are read, and
# a matrix or vector goes through quarnel()'s own conversion.
photo_matrix <- function(image, i) {
  if (is.character(image)) {
    if (length(image) != 1L || is.na(image)) stop(sprintf("image %d must be one path", i),
                                                  call. = FALSE)
    image <- read_image(image)
  }
  if (is.logical(image) || is.null(dim(image)))
    stop(sprintf("image %d must be a numeric matrix of grey values or the path of a photo", i),
         call. = FALSE)
  grey <- image_values(image, NULL)
  m <- shaped_matrix(image, grey)
  storage.mode(m) <- "double"
  m
}

# A mask in the photo's layout: a logical matrix (TRUE = crack), or the path
# of a mask image whose bright pixels are crack.
mask_matrix <- function(mask, i, dims) {
  if (is.character(mask)) {
    if (length(mask) != 1L || is.na(mask)) stop(sprintf("mask %d must be one path", i),
                                                call. = FALSE)
    grey <- read_image(mask)
    mask <- grey > (max(grey, na.rm = TRUE) + min(grey, na.rm = TRUE)) / 2
    if (max(grey, na.rm = TRUE) == min(grey, na.rm = TRUE)) mask[] <- FALSE
  }
  if (!is.logical(mask) || length(dim(mask)) != 2L)
    stop(sprintf("mask %d must be a logical matrix (TRUE for crack pixels) or the path ", i),
         "of a mask image", call. = FALSE)
  if (!identical(as.integer(dim(mask)), as.integer(dims))) {
    hint <- if (identical(rev(as.integer(dim(mask))), as.integer(dims)))
      "; it is transposed: give t(mask)" else ""
    stop(sprintf("mask %d must have the layout of its photo, %d x %d, not %d x %d%s",
                 i, dims[1L], dims[2L], nrow(mask), ncol(mask), hint), call. = FALSE)
  }
  mask[is.na(mask)] <- FALSE
  matrix(as.vector(mask), dims[1L], dims[2L])
}

# The features of every pixel of a photo.  Grey values are first put on a
# robust scale (median 0, MAD 1), so that brightness and contrast of a
# photo do not matter; missing values take the median.
photo_features <- function(m, threads) native_features(robust_units(m), threads)

robust_units <- function(m) {
  v <- as.vector(m)
  # a photo without missing values is spared the flags and their copies
  whole <- all_finite(v)
  finite <- if (whole) TRUE else is.finite(v)
  centre <- if (any(finite)) as.double(sample_median(if (whole) v else v[finite])) else 0
  if (!whole) v[!finite] <- centre
  scale <- robust_spread(v)$scale
  if (!(scale > 0)) scale <- 1
  u <- (v - centre) / scale
  rm(v)
  dim(u) <- c(nrow(m), ncol(m))
  u
}

native_features <- function(u, threads)
  .Call("quarnel_features", as.vector(u), nrow(u), as.integer(threads), PACKAGE = "quarnel")

feature_names <- function() colnames(photo_features(matrix(0, 1L, 1L), 1L))

# Up to `quota` crack and `quota` surface pixels of one photo, drawn with
# its own seed.  Surface pixels within two of a drawn crack pixel are left
# out: a hand-drawn line is rarely exact to the pixel, and the quality
# measure forgives that much.
photo_samples <- function(m, crack, quota, seed, threads) {
  f <- photo_features(m, threads)
  pick <- function(which) {
    if (length(which) <= quota) return(which)
    which[seeded(seed, sample.int(length(which), quota))]
  }
  rows <- c(pick(which(as.vector(crack))), pick(which(!as.vector(square_dilation(crack)))))
  list(x = f[rows, , drop = FALSE], y = as.vector(crack)[rows])
}

# Evaluates `expr` with the random numbers of `seed`, leaving the caller's
# stream as it was.
seeded <- function(seed, expr) {
  had <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  old <- if (had) get(".Random.seed", envir = globalenv(), inherits = FALSE)
  on.exit(if (had) assign(".Random.seed", old, envir = globalenv())
          else if (exists(".Random.seed", envir = globalenv(), inherits = FALSE))
            rm(".Random.seed", envir = globalenv()))
  set.seed(seed)
  expr
}

# The trees of a ranger probability forest in flat vectors of nodes (see
# src/analysis/forest.h), with each leaf's crack share: plain numbers that
# saveRDS() keeps, walked natively.
flat_forest <- function(grown) {
  f <- grown$forest
  crack <- which(f$levels[f$class.values] == "crack")
  parts <- vector("list", f$num.trees)
  offset <- 0L
  for (t in seq_len(f$num.trees)) {
    left <- f$child.nodeIDs[[t]][[1L]]
    right <- f$child.nodeIDs[[t]][[2L]]
    leaf <- left == 0  # the root is node 0, so no child is
    counts <- f$terminal.class.counts[[t]]
    parts[[t]] <- list(
      var = ifelse(leaf, 0L, as.integer(f$split.varIDs[[t]])),
      value = as.double(f$split.values[[t]]),
      left = ifelse(leaf, -1L, as.integer(left) + offset),
      right = ifelse(leaf, -1L, as.integer(right) + offset),
      leaf = vapply(seq_along(left), function(i)
        if (leaf[i] && length(counts[[i]])) counts[[i]][crack] else 0, numeric(1L)),
      root = offset)
    offset <- offset + length(left)
  }
  gather <- function(name) unlist(lapply(parts, `[[`, name), use.names = FALSE)
  structure(list(var = gather("var"), value = gather("value"), left = gather("left"),
                 right = gather("right"), leaf = gather("leaf"),
                 roots = as.integer(gather("root")), trees = f$num.trees,
                 max_depth = grown$max.depth),
            class = "quarnel_forest")
}

forest_probability <- function(forest, x, threads) {
  if (!inherits(forest, "quarnel_forest")) forest <- flat_forest(forest)
  .Call("quarnel_forest_predict", x, forest$var, forest$value, forest$left, forest$right,
        forest$leaf, forest$roots, as.integer(threads), PACKAGE = "quarnel")
}

# A probability forest on the samples.  Each tree draws as many crack as
# surface pixels, without replacement, so that every sample is left out of
# some trees (their votes choose the cut when the photos are few).
fit_forest <- function(samples, settings, threads) {
  x <- do.call(rbind, lapply(samples, `[[`, "x"))
  y <- unlist(lapply(samples, `[[`, "y"), use.names = FALSE)
  if (!any(y) || all(y))
    stop("'masks' must mark both crack and surface pixels in the training photos",
         call. = FALSE)
  share <- 0.632 * min(sum(y), sum(!y)) / length(y)
  ranger::ranger(x = x, y = factor(y, levels = c(FALSE, TRUE), labels = c("surface", "crack")),
                 num.trees = settings$trees, probability = TRUE,
                 max.depth = settings$max_depth, min.node.size = 10L,
                 replace = FALSE, sample.fraction = c(share, share), seed = settings$seed,
                 num.threads = threads, verbose = FALSE)
}

# The forest's crack probability of every pixel, as a matrix of the photo's
# shape.  A large photo goes in strips of columns with a margin wider than
# any feature's reach, so that the feature table stays small.
crack_probability <- function(forest, m, threads, strip_pixels = 2^19, margin = 32L) {
  cols <- max(1L, as.integer(strip_pixels %/% nrow(m)))
  u <- robust_units(m)  # the whole photo's scale, not each strip's
  p <- matrix(0, nrow(m), ncol(m))
  for (start in seq(1L, ncol(m), by = cols)) {
    inner <- start:min(ncol(m), start + cols - 1L)
    outer <- max(1L, start - margin):min(ncol(m), max(inner) + margin)
    f <- native_features(u[, outer, drop = FALSE], threads)
    strip <- matrix(forest_probability(forest, f, threads), nrow(m))
    p[, inner] <- strip[, inner - min(outer) + 1L]
    # each strip's features go before the next strip's are made
    rm(f, strip)
    collect_garbage(length(m), full = FALSE)
  }
  if (!all_finite(m)) p[!is.finite(m)] <- 0
  p
}

# The evidence map: dark where the forest sees a crack, in clusters that
# are thin (area at most `compact` times the squared extent); the pixels of
# a cluster that fails the shape test are lifted to just above the
# threshold, so that the threshold alone selects the kept clusters.
evidence_of <- function(p, cut, compact) {
  e <- round(255 * (1 - p))
  threshold <- evidence_threshold(cut)
  dark <- e < threshold
  if (any(dark) && compact < 1) e[dark & !thin_clusters(dark, compact)] <- ceiling(threshold)
  e
}

# TRUE for the pixels of the 8-connected clusters of `dark` whose area is
# at most `compact` times their squared extent.
thin_clusters <- function(dark, compact) {
  labels <- .Call("quarnel_components", dark, nrow(dark), PACKAGE = "quarnel")
  at <- which(dark)
  lab <- labels[at]
  n <- max(lab)
  x <- (at - 1L) %% nrow(dark)
  y <- (at - 1L) %/% nrow(dark)
  extent_sq <- (group_range(x, lab, n) + 1)^2 + (group_range(y, lab, n) + 1)^2
  good <- tabulate(lab, n) / extent_sq <= compact
  keep <- logical(length(dark))
  keep[at[good[lab]]] <- TRUE
  dim(keep) <- dim(dark)
  keep
}
# The analysis's threshold for a cut on the probability: a pixel of
# probability at least `cut` has evidence below it.
evidence_threshold <- function(cut) 255 * (1 - cut) + 0.5

# The cut by photo folds: for each fold a forest trained on the other
# photos judges the fold's photos whole; the cut with the best mean F1 over
# the held-out photos (as the analysis would report their clusters) wins.
cut_by_held_out_photos <- function(grey, crack, samples, folds, settings, threads, progress) {
  scores <- matrix(NA_real_, length(grey), length(cut_grid) * length(compact_grid))
  for (f in sort(unique(folds))) {
    out <- which(folds == f)
    forest <- flat_forest(fit_forest(samples[-out], settings, threads))
    for (i in out) {
      p <- crack_probability(forest, grey[[i]], threads)
      scores[i, ] <- unlist(lapply(cut_grid, function(cut) {
        dark <- reported_pixels(round(255 * (1 - p)), evidence_threshold(cut), settings$min_size)
        vapply(compact_grid, function(compact) {
          kept <- if (compact < 1 && any(dark)) dark & thin_clusters(dark, compact) else dark
          tolerant_f1(kept, crack[[i]])
        }, numeric(1L))
      }))
    }
    progress$step(sprintf("fold %d of %d judged", f, max(folds)))
  }
  scores <- scores[vapply(crack, any, logical(1L)), , drop = FALSE]
  mean_f1 <- colMeans(scores)
  best <- which.max(mean_f1)
  list(cut = rep(cut_grid, each = length(compact_grid))[best],
       compact = rep(compact_grid, length(cut_grid))[best], f1 = mean_f1[best],
       method = sprintf("best mean F1 over %d photo folds", max(folds)))
}

# The shape test without photos to choose it on: the one that measured
# best on road photos.
fallback_compact <- 0.15

# The fallback for few photos: the forest's out-of-bag votes on the pixel
# samples, each class reweighted to its share of the training photos, give
# each cut's pixel precision and recall (without the tolerance of two
# pixels, which favours lower cuts; so this cut is rather strict).
cut_by_out_of_bag <- function(forest, samples, crack) {
  y <- unlist(lapply(samples, `[[`, "y"), use.names = FALSE)
  p <- forest$predictions[, "crack"]
  ok <- is.finite(p)
  total_crack <- sum(vapply(crack, sum, numeric(1L)))
  total_surface <- sum(vapply(crack, length, numeric(1L))) - total_crack
  f1 <- vapply(cut_grid, function(cut) {
    tp <- mean(p[ok & y] >= cut) * total_crack
    fp <- mean(p[ok & !y] >= cut) * total_surface
    if (tp + fp == 0) return(0)
    precision <- tp / (tp + fp)
    recall <- tp / total_crack
    if (precision + recall == 0) 0 else 2 * precision * recall / (precision + recall)
  }, numeric(1L))
  best <- which.max(f1)
  list(cut = cut_grid[best], compact = fallback_compact, f1 = NA_real_,
       method = "out-of-bag votes reweighted to the photos' class shares (fewer than 5 photos)")
}

# The pixels of the clusters the analysis reports at this threshold: those
# of 8-connected clusters of more than min_size pixels below it.
reported_pixels <- function(e, threshold, min_size) {
  dark <- e < threshold
  if (!any(dark)) return(dark)
  labels <- .Call("quarnel_components", dark, nrow(e), PACKAGE = "quarnel")
  size <- tabulate(labels[labels > 0L])
  matrix(labels %in% which(size > min_size), nrow(e))
}

# F1 with a tolerance: a reported pixel is right when a true one lies in the
# 5 x 5 square around it, a true one found when a reported one does.
tolerant_f1 <- function(reported, truth) {
  n_rep <- sum(reported)
  n_true <- sum(truth)
  if (n_true == 0) return(as.numeric(n_rep == 0))
  if (n_rep == 0) return(0)
  precision <- sum(reported & square_dilation(truth)) / n_rep
  recall <- sum(truth & square_dilation(reported)) / n_true
  if (precision + recall > 0) 2 * precision * recall / (precision + recall) else 0
}

# Every pixel within the 5 x 5 square of a TRUE one, in two passes.
square_dilation <- function(mask, reach = 2L) {
  shift_or <- function(m, along_rows) {
    out <- m
    n <- if (along_rows) nrow(m) else ncol(m)
    for (d in c(-reach:-1, 1:reach)) {
      from <- max(1L, 1L - d):min(n, n - d)
      if (length(from) == 0L || min(from) > max(from)) next
      if (along_rows) out[from + d, ] <- out[from + d, ] | m[from, ]
      else out[, from + d] <- out[, from + d] | m[, from]
    }
    out
  }
  shift_or(shift_or(mask, TRUE), FALSE)
}

# Progress of the training: one line with the steps done.
training_progress <- function(steps, quiet) {
  if (quiet || !progress_wanted())
    return(list(step = function(text) invisible(), done = function() invisible()))
  line <- progress_line()
  start <- elapsed()
  done <- 0L
  list(step = function(text) {
    done <<- done + 1L
    line$show(sprintf("train_detector: %s %s | %s", bar_text(done / steps), text,
                      duration_text(elapsed() - start)), force = done == steps)
  }, done = function() line$clear())
}

# The evidence map of a photo.
predict.quarnel_detector <- function(object, image, type = c("evidence", "probability"),
                                     threads = quarnel_threads(), ...) {
  type <- match.arg(type)
  threads <- check_threads(threads)
  if (missing(image)) stop("'image' must be given: a grey matrix or the path of a photo",
                           call. = FALSE)
  p <- crack_probability(object$forest, photo_matrix(image, 1L), threads)
  if (type == "probability") p else evidence_of(p, object$cut, object$compact)
}

# What quarnel() needs of a detector in place of the automatic threshold:
# the evidence map to analyse, its threshold, and the record it keeps.
detector_threshold <- function(detector, matrix, threads) {
  p <- crack_probability(detector$forest, matrix, threads)
  collect_garbage(length(p))
  e <- evidence_of(p, detector$cut, detector$compact)
  rm(p)
  collect_garbage(length(e))
  list(image = e, values = if (is.double(e)) e else as.double(e), threshold = detector$threshold,
       method = sprintf("trained detector: forest of %d trees, cut %g",
                        detector$forest$trees, detector$cut),
       record = list(method = "trained", trees = detector$forest$trees,
                     features = detector$features, photos = detector$photos,
                     cut = detector$cut, compact = detector$compact,
                     threshold = detector$threshold,
                     cv_f1 = detector$cv_f1))
}

check_detector <- function(x) {
  ok <- is.list(x) && inherits(x$forest, "quarnel_forest") && is.numeric(x$threshold) &&
    length(x$threshold) == 1L && is.finite(x$threshold) && is.numeric(x$cut) &&
    is.numeric(x$compact)
  if (!ok) stop("'threshold' must be a detector made by train_detector()", call. = FALSE)
  x
}

print.quarnel_detector <- function(x, ...) {
  cat("quarnel detector: a random forest of", x$forest$trees, "trees on",
      length(x$features), "pixel features\n")
  cat(sprintf("  trained on %d photos (%s pixels, %s crack), %s sampled pixels\n",
              x$photos, count_text(sum(x$pixels)), count_text(sum(x$crack_pixels)),
              count_text(x$samples)))
  cat(sprintf("  cut: crack probability %g (evidence threshold %g); kept clusters: area at most %g x extent^2\n",
              x$cut, x$threshold, x$compact))
  cat(sprintf("  chosen by %s\n", x$cut_method))
  cat(sprintf("  cross-validated F1 on the training photos: %s\n",
              if (is.na(x$cv_f1)) "not measured (too few photos)" else format(x$cv_f1, digits = 3)))
  invisible(x)
}
