# Bridges between the detector's fragments, measured both ways on the real
# road photos of ../shared/photos/road-dev (odd-numbered ones tune, even ones
# report): with bridging (the default) and without (bridge = FALSE).
#
#   Rscript bench/bridges.R            # the table
#   Rscript bench/bridges.R --tune     # also a search of the settings on the odd half
#
# Run from the repository root with the package installed; without the
# photos (or the jpeg and png packages) it says so and stops cleanly.
#
# A drawn crack is an 8-connected component of more than 50 pixels of the
# drawn mask; a reported crack is a cluster of more than minSize = 20 pixels
# below the threshold (what the analysis reports, without its path search).
# A reported crack lies within 2 px of a drawn one when one of its pixels has
# a drawn pixel of it in its 5 x 5 square.  The figures:
#   per drawn   - the mean number of reported cracks within 2 px of each
#                 drawn crack, over every drawn crack of the half (target at
#                 most 1.5), and over the drawn cracks that any reaches;
#   merged      - the share of reported cracks within 2 px of two drawn
#                 cracks or more (target: no higher than without bridging),
#                 with their number (merged_n) and the share of drawn cracks
#                 that share a reported crack with another drawn one
#                 (drawn_merged): fewer reported cracks raise the share
#                 even where no bridge joins two drawn cracks;
#   F1          - as in bench/detector.R: a reported pixel is right when a
#                 drawn pixel lies in its 5 x 5 square and vice versa, per
#                 photo, then averaged (target: not lower);
#   bridge_s    - the seconds per photo of the bridging step (0 without).
suppressPackageStartupMessages(library(quarnel))
args <- commandArgs(trailingOnly = TRUE)
ns <- asNamespace("quarnel")
road_dir <- Sys.getenv("QUARNEL_ROAD_DEV", file.path("..", "shared", "photos", "road-dev"))
if (!dir.exists(road_dir) || !requireNamespace("jpeg", quietly = TRUE) ||
    !requireNamespace("png", quietly = TRUE)) {
  cat("road photos not found at", road_dir, "(or jpeg/png missing): nothing to measure\n")
  quit(save = "no", status = 0)
}

# ---- the measure (the pixel score as bench/detector.R has it) -------------
source(file.path("bench", "score.R"))

# Labels of the components of `mask` of more than `min_size` pixels (others 0).
components_over <- function(mask, min_size) {
  labels <- .Call("quarnel_components", mask, nrow(mask), PACKAGE = "quarnel")
  size <- tabulate(labels[labels > 0L])
  big <- which(size > min_size)
  out <- match(labels, big, nomatch = 0L)
  dim(out) <- dim(mask)
  out
}

# The distinct (reported, drawn) pairs within 2 px of each other.
near_pairs <- function(rep_lab, drawn_lab) {
  r <- nrow(rep_lab); c <- ncol(rep_lab)
  pairs <- list()
  for (dx in -2:2) for (dy in -2:2) {
    sr <- max(1, 1 - dx):min(r, r - dx)
    sc <- max(1, 1 - dy):min(c, c - dy)
    a <- rep_lab[sr + dx, sc + dy]
    b <- drawn_lab[sr, sc]
    hit <- a > 0L & b > 0L
    if (any(hit)) pairs[[length(pairs) + 1L]] <- unique(cbind(a[hit], b[hit]))
  }
  if (!length(pairs)) return(matrix(integer(), 0, 2))
  unique(do.call(rbind, pairs))
}

# One photo's figures from its reported clusters.
photo_figures <- function(image, threshold, truth) {
  crack <- !is.na(image) & image < threshold
  rep_lab <- components_over(crack, 20L)
  drawn_lab <- components_over(truth, 50L)
  pairs <- near_pairs(rep_lab, drawn_lab)
  n_drawn <- max(drawn_lab)
  n_rep <- max(rep_lab)
  per_drawn <- tabulate(pairs[, 2L], n_drawn)
  per_rep <- tabulate(pairs[, 1L], n_rep)
  # the drawn cracks that share a reported crack with another drawn one
  shared <- pairs[pairs[, 1L] %in% which(per_rep >= 2L), 2L]
  list(per_drawn = per_drawn, merged = sum(per_rep >= 2L), reported = n_rep,
       drawn_merged = length(unique(shared)), f1 = score(rep_lab > 0L, truth)[["f1"]])
}

# The detector's result (run once per photo), then (with bridging) the
# bridges, as quarnel() runs them.
analysed <- function(p, bridge, settings = ns$bridge_settings()) {
  d <- p$detected
  image <- d$image
  if (bridge)
    image <- ns$bridge_fragments(image, d$threshold, p$image, d$detector$scale, settings)$image
  list(image = image, threshold = d$threshold)
}

summarise <- function(figures) {
  per <- unlist(lapply(figures, `[[`, "per_drawn"))
  data.frame(photos = length(figures), drawn = length(per),
             per_drawn = mean(per), per_reached = mean(per[per > 0]),
             reported = sum(vapply(figures, `[[`, 0, "reported")),
             merged_n = sum(vapply(figures, `[[`, 0, "merged")),
             merged = sum(vapply(figures, `[[`, 0, "merged")) /
               max(1, sum(vapply(figures, `[[`, 0, "reported"))),
             drawn_merged = sum(vapply(figures, `[[`, 0, "drawn_merged")) / length(per),
             F1 = mean(vapply(figures, `[[`, 0, "f1")),
             bridge_s = sum(vapply(figures, `[[`, 0, "seconds")) / length(figures))
}

# ---- the photos -------------------------------------------------------------
files <- sort(list.files(file.path(road_dir, "img"), pattern = "\\.jpg$"))
road <- lapply(files, function(f) {
  truth <- png::readPNG(file.path(road_dir, "gt", sub("jpg$", "png", f)))
  if (length(dim(truth)) == 3L) truth <- truth[, , 1]
  # read_image() puts the picture's bottom row first: the mask follows
  flip <- rev(seq_len(nrow(truth)))
  image <- read_image(file.path(road_dir, "img", f))
  list(name = f, image = image, detected = ns$ridge_detector(image),
       mask = (truth > 0.5)[flip, ],
       odd = as.integer(sub("\\.jpg$", "", f)) %% 2L == 1L)
})
odd <- vapply(road, `[[`, TRUE, "odd")

run_half <- function(photos, bridge, settings = ns$bridge_settings())
  summarise(lapply(photos, function(p) {
    t0 <- proc.time()[["elapsed"]]
    a <- analysed(p, bridge, settings)
    seconds <- proc.time()[["elapsed"]] - t0
    c(photo_figures(a$image, a$threshold, p$mask), seconds = seconds)
  }))

if ("--tune" %in% args) {
  grid <- expand.grid(gap_width = c(8, 12), gap_scale = c(20, 30), angle = c(30, 40),
                      darker = c(0, 0.5), below_share = 0.5)
  cores <- as.integer(Sys.getenv("QUARNEL_BENCH_CORES", "1"))
  res <- parallel::mclapply(seq_len(nrow(grid)), mc.cores = cores, function(k) {
    st <- do.call(ns$bridge_settings, as.list(grid[k, ]))
    cbind(grid[k, ], run_half(road[odd], TRUE, st))
  })
  res <- do.call(rbind, res)
  print(format(res[order(res$per_drawn), ], digits = 3), row.names = FALSE)
}

cat(sprintf("load average: %s\n", paste(readLines("/proc/loadavg", warn = FALSE), collapse = "")))
t0 <- proc.time()[["elapsed"]]
rows <- list()
for (half in c("odd (tuning)", "even (report)")) {
  photos <- road[if (startsWith(half, "odd")) odd else !odd]
  for (bridge in c(FALSE, TRUE))
    rows[[length(rows) + 1L]] <- cbind(half = half, bridging = bridge,
                                       run_half(photos, bridge))
}
tab <- do.call(rbind, rows)
print(format(tab, digits = 3), row.names = FALSE)
cat(sprintf("(%.0f s)\n", proc.time()[["elapsed"]] - t0))
off <- tab[tab$half == "even (report)" & !tab$bridging, ]
on <- tab[tab$half == "even (report)" & tab$bridging, ]
cat(sprintf(paste0("\ntargets on the even half: %.2f reported cracks per drawn crack ",
                   "(<= 1.5: %s); merged share %.3f against %.3f without (%s); ",
                   "F1 %.3f against %.3f without (%s)\n"),
            on$per_drawn, if (on$per_drawn <= 1.5) "met" else "missed",
            on$merged, off$merged, if (on$merged <= off$merged) "met" else "missed",
            on$F1, off$F1, if (on$F1 >= off$F1) "met" else "missed"))
