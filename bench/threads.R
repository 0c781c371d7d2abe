# Threads that pay or stay out: each case analysed on 1 thread and on 4, 8
# and all threads, interleaved (1, 4, 8, all, 1, 4, 8, all, ...), so that a
# change in the machine's load hits every count alike.  Each count's figure
# is the median over the rounds of its time divided by the same round's
# one-thread time, printed with its range and the load average beside it.
#
#   Rscript bench/threads.R        (from the repository root or anywhere)
#
# Uses the installed package (R_LIBS).  Environment: QUARNEL_BENCH_RUNS
# (rounds, default 5), QUARNEL_BENCH_CASES (a regular expression selecting
# case names), QUARNEL_BENCH_THREADS (all threads; default the package's).
#
# Targets: no case and no count slower than one thread (median ratio at
# most 1.05); on the large clusters 8 threads at least 5 times one thread
# and all threads at least 0.5 per thread.  The efficiency targets count
# only while the load average stays below half the cores; above, the table
# says "unmet under load".
suppressPackageStartupMessages(library(quarnel))
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), ".."))
source(file.path(root, "bench", "images.R"))

rounds <- max(1L, as.integer(Sys.getenv("QUARNEL_BENCH_RUNS", "5")))
case_filter <- Sys.getenv("QUARNEL_BENCH_CASES", ".")
cores <- parallel::detectCores()
all_threads <- as.integer(Sys.getenv("QUARNEL_BENCH_THREADS", quarnel_threads()))
counts <- unique(c(1L, 4L, 8L, all_threads))

load_now <- function() {
  as.numeric(tryCatch(strsplit(readLines("/proc/loadavg"), " ")[[1]][1], error = function(e) NA))
}

# ---- the cases of many clusters and of crack networks

# n separate bars of 3 x len pixels, 3 light pixels apart.
bars_case <- function(n = 76, len = 200, seed = 76) bench_seed(seed, {
  mask <- matrix(FALSE, 6 * n + 4, len + 10)
  for (b in seq_len(n)) mask[(6 * b - 2):(6 * b), 6:(len + 5)] <- TRUE
  case_of(paint_mask(mask))
})

# The edges between the cells of `seeds` random points (each pixel in the
# cell of its nearest point): a network of cracks about 1 pixel wide, which
# meet at junctions of three.
voronoi_mask <- function(w, h, seeds) {
  sx <- stats::runif(seeds, 1, w)
  sy <- stats::runif(seeds, 1, h)
  x <- rep(seq_len(w), times = h)
  y <- rep(seq_len(h), each = w)
  nearest <- rep(Inf, w * h)
  cell <- integer(w * h)
  for (k in seq_len(seeds)) {
    d <- (x - sx[k])^2 + (y - sy[k])^2
    closer <- d < nearest
    nearest[closer] <- d[closer]
    cell[closer] <- k
  }
  cell <- matrix(cell, w, h)
  edge <- matrix(FALSE, w, h)
  edge[-w, ] <- cell[-w, ] != cell[-1, ]
  edge[, -h] <- edge[, -h] | cell[, -h] != cell[, -1]
  edge
}

# One network of about 30,000 pixels.
voronoi_case <- function(seed = 30000) bench_seed(seed, case_of(paint_mask(voronoi_mask(1000, 1000, 230))))

# Many mid-size clusters: a network cut into tiles by light lines, each
# tile's part a cluster of a few hundred to a few thousand pixels.
tiled_network_case <- function(seed = 3000) bench_seed(seed, {
  mask <- voronoi_mask(1200, 1200, 625)
  cut <- (seq_len(1200) %% 240) %in% c(0, 1)
  mask[cut, ] <- FALSE
  mask[, cut] <- FALSE
  case_of(paint_mask(mask))
})

cases <- list(
  bars_76x3x200 = list(draw = bars_case, large = FALSE),
  tiles_1200x1200 = list(draw = tiled_network_case, large = FALSE),
  voronoi_n30000 = list(draw = voronoi_case, large = TRUE),
  ring_n16000 = list(draw = function() thin_ring_case(16000, 16001), large = TRUE),
  blob_n64000 = list(draw = function() blob_case(64000, 64000), large = TRUE),
  comb_n64000 = list(draw = function() comb_case(64000, 64006), large = TRUE))
cases <- cases[grepl(case_filter, names(cases))]

analyse <- function(case, threads) {
  suppressWarnings(quarnel(case$image, threshold = case$threshold, alpha = case$alpha,
                           beta = case$beta, minSize = case$minSize, quiet = TRUE,
                           threads = threads))
}

# The rounds of one case: per count the times and the load averages at the
# start of each run; stops if a count's result differs from one thread's.
time_case <- function(case) {
  times <- loads <- matrix(NA_real_, rounds, length(counts))
  first <- NULL
  for (r in seq_len(rounds)) {
    for (j in seq_along(counts)) {
      gc()
      loads[r, j] <- load_now()
      t <- system.time(got <- analyse(case, counts[j]))[["elapsed"]]
      times[r, j] <- t
      if (is.null(first)) first <- got
      if (!identical(unclass(got)[1:3], unclass(first)[1:3]))
        stop("the result on ", counts[j], " threads differs from one thread's")
    }
  }
  list(times = times, loads = loads)
}

verdict <- function(large, k, speedup, load) {
  if (k == 1L) return("")
  ratio <- 1 / speedup
  slower <- if (ratio <= 1.05) "no slower" else sprintf("SLOWER (ratio %.2f > 1.05)", ratio)
  if (!large || k < 8L) return(slower)
  want <- if (k == 8L) 5 else 0.5 * k
  eff <- if (load >= cores / 2) "unmet under load"
         else if (speedup >= want) sprintf("met (>= %.1fx)", want)
         else sprintf("missed: %.2fx of %.1fx", speedup, want)
  paste(slower, eff, sep = "; ")
}

rows <- list()
for (name in names(cases)) {
  case <- cases[[name]]$draw()
  census <- .Call("quarnel_census", as.numeric(case$image), nrow(case$image), case$threshold,
                  PACKAGE = "quarnel")
  size <- max(census$sizes, 0L)
  m <- time_case(case)
  for (j in seq_along(counts)) {
    ratios <- m$times[, j] / m$times[, 1]
    speedup <- 1 / stats::median(ratios)
    load <- stats::median(m$loads[, j])
    rows[[length(rows) + 1L]] <- data.frame(
      case = name, clusters = length(census$sizes), largest = size, threads = counts[j],
      median_s = round(stats::median(m$times[, j]), 3),
      ratio = round(stats::median(ratios), 3),
      ratio_range = sprintf("%.2f-%.2f", min(ratios), max(ratios)),
      speedup = round(speedup, 2), per_thread = round(speedup / counts[j], 2),
      load = round(load, 1), verdict = verdict(cases[[name]]$large, counts[j], speedup, load))
  }
  message(name, " done, load ", load_now())
}
table <- do.call(rbind, rows)
cat(sprintf("threads bench: %d cores, %d rounds interleaved (1, %s), ratio = time / the same round's one-thread time\n",
            cores, rounds, paste(counts[-1], collapse = ", ")))
print(table, row.names = FALSE)
dir.create(file.path(root, "bench", "results"), showWarnings = FALSE)
out <- file.path(root, "bench", "results", "threads.csv")
utils::write.csv(table, out, row.names = FALSE)
cat("written to", out, "\n")
