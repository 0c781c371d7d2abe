# The default detector against the ridge peer (bench/ridge_peer.py) on the
# real road photos of ../shared/photos/road-dev (odd-numbered ones tune, even
# ones report) and on the synthetic photos of tools/photos.R and
# tools/photos_check.R, and of other surfaces (bench/surfaces.R).
#
#   Rscript bench/detector.R              # the table
#   Rscript bench/detector.R --tune       # also a search of settings on the odd half
#   Rscript bench/detector.R --robust     # also the even half after brightness, gamma, JPEG 30
#   Rscript bench/detector.R --scale      # also the even half at 0.5x, 1x, 2x through quarnel()
#   Rscript bench/detector.R --speed      # also the seconds per megapixel, one thread and all
#
# Run from the repository root with the package installed; without the
# photos their rows are left out, without scikit-image the peer's column.
# The measure: a reported pixel (of a cluster of more than minSize = 20
# pixels below the threshold) is right when a drawn crack pixel lies in the
# 5 x 5 square around it, a drawn one is found when a reported pixel does;
# precision, recall and F1 per photo, then averaged.
suppressPackageStartupMessages(library(quarnel))
args <- commandArgs(trailingOnly = TRUE)
ns <- asNamespace("quarnel")
road_dir <- Sys.getenv("QUARNEL_ROAD_DEV", file.path("..", "shared", "photos", "road-dev"))
python <- Sys.getenv("QUARNEL_BENCH_PYTHON",
                     if (file.exists("/usr/bin/python3")) "/usr/bin/python3" else "python3")

source(file.path("bench", "score.R"))

# The clusters the analysis reports, labelled without the path search.
reported <- function(image, threshold, min_size = 20L) {
  crack <- !is.na(image) & image < threshold
  labels <- .Call("quarnel_components", crack, nrow(image), PACKAGE = "quarnel")
  size <- tabulate(labels[labels > 0L])
  matrix(labels %in% which(size > min_size), nrow(image))
}
detect <- function(grey, settings = ns$detector_settings()) {
  d <- ns$ridge_detector(grey, settings)
  reported(d$image, d$threshold)
}

load_average <- function()
  tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
           error = function(e) "unknown", warning = function(w) "unknown")

# ---- the photos -----------------------------------------------------------
road <- list()
if (dir.exists(road_dir) && requireNamespace("jpeg", quietly = TRUE) &&
    requireNamespace("png", quietly = TRUE)) {
  files <- sort(list.files(file.path(road_dir, "img"), pattern = "\\.jpg$"))
  road <- lapply(files, function(f) {
    rgb <- jpeg::readJPEG(file.path(road_dir, "img", f)) * 255
    truth <- png::readPNG(file.path(road_dir, "gt", sub("jpg$", "png", f)))
    if (length(dim(truth)) == 3L) truth <- truth[, , 1]
    # read_image() puts the picture's bottom row first: the mask and the
    # peer's grey values follow
    flip <- rev(seq_len(nrow(truth)))
    list(name = f, image = read_image(file.path(road_dir, "img", f)),
         peer_grey = floor(round(rgb[, , 1] + rgb[, , 2] + rgb[, , 3]) / 3)[flip, ],
         mask = (truth > 0.5)[flip, ],
         odd = as.integer(sub("\\.jpg$", "", f)) %% 2L == 1L)
  })
} else {
  cat("road photos not found at", road_dir, "(or jpeg/png missing): their rows are left out\n")
}
source(file.path("tools", "photos.R"))
synthetic <- lapply(1:40, function(s) {
  p <- synthetic_photo(s)
  list(name = sprintf("photos.R %d", s), kind = p$kind, image = p$image,
       peer_grey = pmin(pmax(round(p$image), 0), 255), mask = p$mask)
})
check_env <- new.env()
sys.source(file.path("tools", "photos_check.R"), envir = check_env)
checks <- lapply(1:20, function(s) {
  p <- check_env$check_photo(s)
  list(name = sprintf("photos_check.R %d", s), kind = p$kind, image = p$image,
       peer_grey = pmin(pmax(round(p$image), 0), 255), mask = p$mask)
})

source(file.path("bench", "surfaces.R"))
kinds_here <- surface_kinds[surface_kinds != "jpeg_blocks" | requireNamespace("jpeg", quietly = TRUE)]
surfaces <- unlist(lapply(kinds_here, function(k) lapply(1:4, function(s) {
  p <- surface_photo(s, k)
  list(name = sprintf("%s %d", k, s), kind = k, image = p$image, peer_grey = p$image,
       mask = p$mask)
})), recursive = FALSE)

# ---- the peer -------------------------------------------------------------
peer_available <- identical(suppressWarnings(system2(python, c("-c", shQuote(
  "import skimage.filters, skimage.measure")), stdout = FALSE, stderr = FALSE)), 0L)
run_peer <- function(photos) {
  if (!peer_available || !length(photos)) return(NULL)
  dir <- tempfile("peer"); dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  lines <- vapply(seq_along(photos), function(i) {
    g <- photos[[i]]$peer_grey
    src <- file.path(dir, sprintf("%d.in", i))
    writeBin(as.raw(t(g)), src)
    sprintf("%s %s %d %d", src, file.path(dir, sprintf("%d.out", i)), nrow(g), ncol(g))
  }, "")
  writeLines(lines, file.path(dir, "list"))
  status <- system2(python, c(shQuote(file.path("bench", "ridge_peer.py")),
                              shQuote(file.path(dir, "list"))))
  if (!identical(status, 0L)) return(NULL)
  lapply(seq_along(photos), function(i) {
    g <- photos[[i]]$peer_grey
    bytes <- readBin(file.path(dir, sprintf("%d.out", i)), "raw", length(g))
    matrix(as.integer(bytes) > 0L, nrow(g), byrow = TRUE)
  })
}

scores_of <- function(photos, masks) t(vapply(seq_along(photos), function(i)
  score(masks[[i]], photos[[i]]$mask), numeric(3)))
mean_row <- function(label, s, peer) {
  data.frame(set = label, photos = nrow(s), F1 = mean(s[, 3]), precision = mean(s[, 1]),
             recall = mean(s[, 2]),
             peer_F1 = if (is.null(peer)) NA else mean(peer[, 3]),
             peer_precision = if (is.null(peer)) NA else mean(peer[, 1]))
}

if ("--tune" %in% args && length(road)) {
  odd <- road[vapply(road, `[[`, TRUE, "odd")]
  grid <- expand.grid(low = c(2, 3, 4), high = c(6, 8, 12), min_length = c(10, 15, 20),
                      compact = c(0.1, 0.15))
  grid <- grid[grid$high > grid$low, ]
  grid$f1 <- apply(grid, 1L, function(g) {
    st <- ns$detector_settings(low = g[["low"]], high = g[["high"]],
                               min_length = g[["min_length"]], compact = g[["compact"]])
    mean(vapply(odd, function(p) score(detect(p$image, st), p$mask)[["f1"]], 0))
  })
  print(utils::head(grid[order(-grid$f1), ], 15), row.names = FALSE)
}

rows <- list()
if (length(road)) {
  odd <- vapply(road, `[[`, TRUE, "odd")
  mine <- scores_of(road, lapply(road, function(p) detect(p$image)))
  peer_masks <- run_peer(road)
  peer <- if (!is.null(peer_masks)) scores_of(road, peer_masks)
  rows <- c(rows, list(mean_row("road-dev odd (tuning)", mine[odd, , drop = FALSE],
                                peer[odd, , drop = FALSE]),
                       mean_row("road-dev even (report)", mine[!odd, , drop = FALSE],
                                peer[!odd, , drop = FALSE])))
}
for (set in list(list("photos.R", synthetic), list("photos_check.R", checks),
                 list("surfaces.R", surfaces))) {
  photos <- set[[2]]
  with_cracks <- vapply(photos, function(p) any(p$mask), TRUE)
  photos <- photos[with_cracks]
  mine <- scores_of(photos, lapply(photos, function(p) detect(p$image)))
  peer_masks <- run_peer(photos)
  peer <- if (!is.null(peer_masks)) scores_of(photos, peer_masks)
  rows <- c(rows, list(mean_row(set[[1]], mine, peer)))
  kinds <- vapply(photos, `[[`, "", "kind")
  for (k in unique(kinds))
    rows <- c(rows, list(mean_row(paste0("  ", k), mine[kinds == k, , drop = FALSE],
                                  if (!is.null(peer)) peer[kinds == k, , drop = FALSE])))
}
tab <- do.call(rbind, rows)
print(format(tab, digits = 3), row.names = FALSE)
if (length(road)) {
  even <- tab[tab$set == "road-dev even (report)", ]
  cat(sprintf(paste0("\ntargets on the even half: mean F1 %.3f (>= 0.82: %s), precision %.3f ",
                     "(>= 0.75: %s), above the peer's %.3f: %s\n"),
              even$F1, if (even$F1 >= 0.82) "met" else "missed",
              even$precision, if (even$precision >= 0.75) "met" else "missed",
              even$peer_F1, if (isTRUE(even$F1 > even$peer_F1)) "met" else "missed"))
}

# What photos go through: the even half's mean F1 after each change.
if ("--robust" %in% args && length(road)) {
  even <- road[!vapply(road, `[[`, TRUE, "odd")]
  jpeg30 <- function(m) {
    f <- tempfile(fileext = ".jpg")
    on.exit(unlink(f))
    jpeg::writeJPEG(m / 255, f, quality = 0.3)
    round(jpeg::readJPEG(f) * 255)
  }
  changes <- list(none = identity, brightness_0.6 = function(m) round(m * 0.6),
                  gamma_0.45 = function(m) round(255 * (m / 255)^0.45),
                  gamma_2.2 = function(m) round(255 * (m / 255)^2.2), jpeg_30 = jpeg30)
  f1 <- vapply(changes, function(change)
    mean(vapply(even, function(p) score(detect(change(p$image)), p$mask)[["f1"]], 0)), 0)
  cat("\neven half after each change: mean F1 (change from none)\n")
  print(data.frame(change = names(f1), F1 = round(f1, 3), delta = round(f1 - f1[["none"]], 3)),
        row.names = FALSE)
}

# The same photos at half, once and twice their size (the image by area,
# the drawn mask by area too: a pixel is crack where at least a quarter of
# it was), through the whole default call: the cracks longer than 10 px of
# the 1x scale, their total length over the scale, and F1 within 2 px of
# the rescaled grid, on the even half.
if ("--scale" %in% args && length(road)) {
  even <- road[!vapply(road, `[[`, TRUE, "odd")]
  half <- function(m) {
    r <- 2 * (nrow(m) %/% 2); c <- 2 * (ncol(m) %/% 2)
    m <- m[seq_len(r), seq_len(c)] + 0
    (m[c(TRUE, FALSE), c(TRUE, FALSE)] + m[c(FALSE, TRUE), c(TRUE, FALSE)] +
       m[c(TRUE, FALSE), c(FALSE, TRUE)] + m[c(FALSE, TRUE), c(FALSE, TRUE)]) / 4
  }
  double_size <- function(m) m[rep(seq_len(nrow(m)), each = 2), rep(seq_len(ncol(m)), each = 2)]
  soften <- function(m) {  # the doubled pixels' edges, by a 2 x 2 mean
    r <- nrow(m); c <- ncol(m)
    p <- rbind(m, m[r, ]); p <- cbind(p, p[, c])
    (p[1:r, 1:c] + p[2:(r + 1), 1:c] + p[1:r, 2:(c + 1)] + p[2:(r + 1), 2:(c + 1)]) / 4
  }
  sized <- list(`0.5` = function(p) list(image = round(half(p$image)), mask = half(p$mask) >= 0.25),
                `1` = function(p) p[c("image", "mask")],
                `2` = function(p) list(image = round(soften(double_size(p$image))),
                                       mask = double_size(p$mask)))
  one_scale <- function(s) {
    zoom <- as.numeric(s)
    t(vapply(even, function(p) {
      q <- sized[[s]](p)
      t0 <- proc.time()[["elapsed"]]
      r <- quarnel(q$image, quiet = TRUE)
      tab <- as.data.frame(r)
      d <- attr(r, "image")
      c(cracks = sum(tab$length / zoom > 10), length = sum(tab$length) / zoom,
        f1 = score(reported(d, attr(r, "params")$threshold), q$mask)[["f1"]],
        seconds = proc.time()[["elapsed"]] - t0)
    }, numeric(4)))
  }
  got <- lapply(names(sized), one_scale)
  names(got) <- names(sized)
  tab <- data.frame(scale = names(sized),
                    cracks = vapply(got, function(g) sum(g[, "cracks"]), 0),
                    length = vapply(got, function(g) sum(g[, "length"]), 0),
                    F1 = vapply(got, function(g) mean(g[, "f1"]), 0),
                    seconds = vapply(got, function(g) sum(g[, "seconds"]), 0))
  tab$cracks_vs_1x <- tab$cracks / tab$cracks[tab$scale == "1"] - 1
  tab$length_vs_1x <- tab$length / tab$length[tab$scale == "1"] - 1
  cat(sprintf(paste0("\nthe even half at three sizes (targets: cracks within 10 %%, ",
                     "length within 5 %%; load average %s)\n"), load_average()))
  print(format(tab, digits = 3), row.names = FALSE)
}

# The detector's speed on one thread, on the large synthetic photo: the
# native ridge filter alone and the whole detector (the best of three).
if ("--speed" %in% args) {
  p <- surface_photo(1, "large")
  mp <- length(p$image) / 1e6
  st <- ns$detector_settings()
  sizes <- ns$detector_sizes(dim(p$image), st)
  logged <- log(p$image + stats::median(p$image) * st$log_offset)
  best <- function(f) min(replicate(3, system.time(f())[["elapsed"]])) / mp
  native <- best(function() .Call("quarnel_ridge", logged, nrow(p$image), sizes$sigmas,
                                  c(st$edge, st$sides), 1L, NULL, PACKAGE = "quarnel"))
  lines <- best(function() .Call("quarnel_ridge_lines", logged, nrow(p$image), sizes$sigmas,
                                 c(st$edge, st$sides), 1L, NULL, PACKAGE = "quarnel"))
  whole <- best(function() ns$ridge_detector(p$image, threads = 1L))
  threads <- parallel::detectCores()
  all <- best(function() ns$ridge_detector(p$image, threads = threads))
  cat(sprintf(paste0("\nspeed on one thread, %.2f MP: ridge filter %.3f s/MP (%.3f s/MP with ",
                     "the response and centre lines only, as the detector calls it), whole ",
                     "detector %.3f s/MP (target 0.2); on %d threads %.3f s/MP ",
                     "(load average %s)\n"),
              mp, native, lines, whole, threads, all, load_average()))
}
