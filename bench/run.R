# The benchmark: Rscript bench/run.R   (from the repository root or anywhere)
#
# Installs the package from this checkout into a temporary library, draws
# every image itself (bench/images.R), runs every case, prints the table and
# writes it to bench/results/.  The peer, SciPy's csgraph.dijkstra, runs in
# bench/scipy_dijkstra.py (bench/setup.sh installs it); without it the peer
# columns stay empty.
# Environment: QUARNEL_BENCH_RUNS (runs per timing, default 3),
# QUARNEL_BENCH_CASES (a regular expression selecting case names),
# QUARNEL_BENCH_THREADS ("all threads", default: the package's own default),
# QUARNEL_BENCH_PYTHON (the Python with SciPy), QUARNEL_BENCH_PHOTO_THREADS
# (the photos' thread counts, default "1,4,8,all").

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), ".."))
runs <- max(1L, as.integer(Sys.getenv("QUARNEL_BENCH_RUNS", "3")))
case_filter <- Sys.getenv("QUARNEL_BENCH_CASES", ".")
slow_run <- 15         # seconds: a timing whose first run takes longer runs once
complete_max <- 6400   # above this n the complete search is timed on sampled sources
complete_all_max <- 16000  # up to this n the complete search also runs on all threads
peer_max <- 2000       # above this n SciPy searches from sampled sources
sample_size <- 400

lib <- file.path(tempdir(), "lib")
dir.create(lib, showWarnings = FALSE)
status <- system2(file.path(R.home("bin"), "R"),
                  c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(lib), shQuote(root)),
                  stdout = FALSE, stderr = FALSE)
if (status != 0) stop("installing the package from ", root, " failed")
library(quarnel, lib.loc = lib)
source(file.path(root, "bench", "images.R"))
source(file.path(root, "bench", "photos.R"))
source(file.path(root, "bench", "quote.R"))

native <- function(name, ...) .Call(name, ..., PACKAGE = "quarnel")
ns <- asNamespace("quarnel")
has_threads <- "threads" %in% names(formals(quarnel))
all_threads <- as.integer(Sys.getenv("QUARNEL_BENCH_THREADS", NA))
if (is.na(all_threads)) {
  all_threads <- if (exists("quarnel_threads", envir = ns)) get("quarnel_threads", envir = ns)()
                 else parallel::detectCores()
}
if (!has_threads) message("quarnel() has no 'threads' argument: the all-threads column stays empty")

python <- Sys.getenv("QUARNEL_BENCH_PYTHON",
                     if (file.exists("/usr/bin/python3")) "/usr/bin/python3" else "python3")
have_scipy <- suppressWarnings(system2(python, c("-c", shQuote("import scipy.sparse.csgraph")),
                                       stdout = FALSE, stderr = FALSE)) == 0
if (!have_scipy) message("SciPy is missing for ", python, " (run bench/setup.sh): no peer timings")

# ---- the machine, named by what it is
machine <- function() {
  cpu <- tryCatch(grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1],
                  error = function(e) NA_character_)
  cpu <- if (is.na(cpu)) Sys.info()[["machine"]] else sub("^model name\\s*:\\s*", "", cpu)
  sprintf("%s, %d cores, R %s", cpu, parallel::detectCores(), getRversion())
}
load_average <- function() {
  tryCatch(paste(strsplit(readLines("/proc/loadavg"), " ")[[1]][1:3], collapse = " "),
           error = function(e) "-")
}

# ---- peak resident memory: Linux lets a process reset its high-water mark
reset_peak <- function() {
  try(suppressWarnings(writeLines("5", "/proc/self/clear_refs")), silent = TRUE)
}
peak_mb <- function() {
  s <- tryCatch(readLines("/proc/self/status"), error = function(e) character(0))
  line <- grep("^VmHWM:", s, value = TRUE)
  if (length(line) == 0) return(NA_real_)
  as.numeric(gsub("[^0-9]", "", line)) / 1024
}

# ---- the measurements
# Median of `runs` wall times; a function whose first run takes longer
# than slow_run seconds runs once.  Returns c(seconds, runs made).
median_time <- function(f, n = runs) {
  times <- numeric(0)
  repeat {
    gc()
    times <- c(times, system.time(f())[["elapsed"]])
    if (length(times) >= n || times[1] > slow_run) break
  }
  c(stats::median(times), length(times))
}

# Warnings (a cluster covering much of the image, for one) are the
# analysis's advice to its users, not part of what is timed here.
analyse <- function(case, threads = 1L) suppressWarnings(analyse_once(case, threads))
analyse_once <- function(case, threads) {
  img <- case$image
  if (has_threads) {
    quarnel(img, threshold = case$threshold, alpha = case$alpha, beta = case$beta,
            minSize = case$minSize, quiet = TRUE, threads = threads)
  } else {
    quarnel(img, threshold = case$threshold, alpha = case$alpha, beta = case$beta,
            minSize = case$minSize, quiet = TRUE)
  }
}

with_pruning <- function(on, f) {
  old <- native("quarnel_search_pruning", on)
  on.exit(native("quarnel_search_pruning", old))
  f()
}

# The internal probes may change with the native side: a probe that fails
# leaves its column empty instead of ending the run.
probe <- function(what, expr) {
  tryCatch(expr, error = function(e) {
    message("  ", what, " failed: ", conditionMessage(e))
    NA_real_
  })
}

# The largest reported cluster and the sources to time on it: all of them,
# or `sample_size` evenly spaced ones above `limit` pixels.
largest_cluster <- function(result) {
  sizes <- lengths(result$crackclusters) / 2
  if (length(sizes) == 0) return(NULL)
  xy <- as.integer(result$crackclusters[[which.max(sizes)]])
  list(xy = xy, n = length(xy) / 2)
}
sample_sources <- function(n, limit) {
  if (n <= limit) return(seq_len(n))
  as.integer(unique(round(seq(1, n, length.out = sample_size))))
}

# The stage's complete search loop from sampled sources of the largest
# cluster, timed natively and scaled to all n sources.
# With floor = TRUE, the floor loop instead: only the same heap pushes,
# pops and relaxations on the same precomputed steps.
complete_loop <- function(case, cl, floor = FALSE) {
  sources <- sample_sources(cl$n, 0)
  t <- native("quarnel_time_searches", as.double(case$image), nrow(case$image), case$threshold,
              case$alpha, case$beta, cl$xy, sources, floor)
  t[1] * cl$n / length(sources)
}

# The cluster's graph with the analysis's own step weights, each read from
# the native gewicht (same bits), every undirected step once, written for
# scipy_dijkstra.py.
write_graph <- function(case, cl, path) {
  W <- nrow(case$image)
  x <- cl$xy[c(TRUE, FALSE)] - 1L
  y <- cl$xy[c(FALSE, TRUE)] - 1L
  key <- x + y * W
  grey <- as.double(case$image)[key + 1]
  from <- integer(0); to <- integer(0); fac <- numeric(0)
  for (d in list(c(1, 0, 1), c(1, 1, 1.41421354), c(0, 1, 1), c(-1, 1, 1.41421354))) {
    j <- match((x + d[1]) + (y + d[2]) * W, key)
    ok <- x + d[1] >= 0 & x + d[1] < W & !is.na(j)
    from <- c(from, which(ok)); to <- c(to, j[ok]); fac <- c(fac, rep(d[3], sum(ok)))
  }
  w <- vapply(seq_along(from), function(k) {
    native("quarnel_gewicht", grey[from[k]], grey[to[k]], fac[k], case$alpha, case$beta)
  }, numeric(1))
  con <- file(path, "wb")
  on.exit(close(con))
  writeBin(as.integer(c(cl$n, length(from))), con, size = 4, endian = "little")
  writeBin(as.integer(from - 1L), con, size = 4, endian = "little")
  writeBin(as.integer(to - 1L), con, size = 4, endian = "little")
  writeBin(w, con, size = 8, endian = "little")
}

# SciPy's dijkstra from every source of the largest cluster (sampled and
# scaled above peer_max), measured now, on this machine.
peer_time <- function(case, cl) {
  if (!have_scipy || cl$n < 100) return(NA_real_)
  graph <- tempfile(fileext = ".bin")
  src <- tempfile(fileext = ".bin")
  on.exit(unlink(c(graph, src)))
  write_graph(case, cl, graph)
  sources <- sample_sources(cl$n, peer_max)
  writeBin(as.integer(sources - 1L), src, size = 4, endian = "little")
  out <- system2(python, c(shQuote(file.path(root, "bench", "scipy_dijkstra.py")),
                           shQuote(graph), shQuote(src), if (cl$n <= peer_max) runs else 1),
                 stdout = TRUE)
  as.numeric(out[1]) * cl$n / length(sources)
}

# A 24-bit BMP of a grey matrix (each byte the grey value, rows padded to 4
# bytes), laid out as the reader reads it: the matrix's first index runs
# along a picture column, bottom row first.
write_bmp <- function(path, image) {
  height <- nrow(image)
  width <- ncol(image)
  grey <- matrix(as.integer(pmin(pmax(round(image), 0), 255)), height)
  pad <- (4 - (3 * width) %% 4) %% 4
  rows <- rbind(matrix(rep(as.vector(t(grey)), each = 3), 3 * width), matrix(0L, pad, height))
  le <- function(x, size) writeBin(as.integer(x), raw(), size = size, endian = "little")
  body <- as.raw(rows)
  header <- c(charToRaw("BM"), le(54 + length(body), 4), le(0, 4), le(54, 4),
              le(40, 4), le(width, 4), le(height, 4), le(1, 2), le(24, 2), le(0, 4),
              le(length(body), 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4))
  writeBin(c(header, body), path)
}

table_row <- function(name, pixels, time, rss) {
  data.frame(case = name, pixels = pixels, clusters = NA_integer_, largest = NA_real_,
             one_thread_s = time[1], all_threads_s = NA_real_, runs = time[2],
             peak_rss_mb = rss, searches = NA_real_, complete_searches = NA_real_,
             complete_s = NA_real_, complete_sampled = FALSE, complete_all_s = NA_real_,
             loop_over_floor = NA_real_, scipy_s = NA_real_, scipy_sampled = FALSE)
}

run_case <- function(name, case) {
  message("case ", name, " (", format(Sys.time(), "%H:%M:%S"), ")")
  gc()
  reset_peak()
  first <- NULL
  one <- median_time(function() first <<- analyse(case, 1L))
  searches <- native("quarnel_search_count")
  rss <- peak_mb()
  all <- if (has_threads) median_time(function() analyse(case, all_threads)) else c(NA, NA)
  sizes <- lengths(first$crackclusters) / 2
  cl <- largest_cluster(first)
  res <- table_row(name, length(case$image), one, rss)
  res$all_threads_s <- all[1]
  res$clusters <- length(sizes)
  res$largest <- if (length(sizes)) max(sizes) else 0
  res$searches <- searches
  res$complete_searches <- sum(sizes)
  if (is.null(cl)) return(res)
  if (max(sizes) <= complete_max) {
    res$complete_s <- probe("the complete search", with_pruning(FALSE, function() {
      median_time(function() analyse(case, 1L))[1]
    }))
  } else {
    res$complete_s <- probe("the complete search loop", complete_loop(case, cl))
    res$complete_sampled <- TRUE
  }
  if (has_threads && max(sizes) <= complete_all_max) {
    res$complete_all_s <- probe("the complete search on all threads", with_pruning(FALSE, function() {
      median_time(function() analyse(case, all_threads), if (max(sizes) <= complete_max) runs else 1)[1]
    }))
  }
  if (res$complete_sampled) {
    res$loop_over_floor <- res$complete_s / probe("the floor loop", complete_loop(case, cl, TRUE))
  }
  res$scipy_s <- probe("SciPy", peer_time(case, cl))
  res$scipy_sampled <- cl$n > peer_max
  res
}

cases <- bench_cases()
cases <- cases[grepl(case_filter, names(cases))]
load_before <- load_average()
started <- Sys.time()
rows <- list()
for (name in names(cases)) rows[[name]] <- run_case(name, cases[[name]]())

# The reader on a 24-bit BMP of the 4000 x 3000 image.
if (grepl(case_filter, "reader_4000x3000")) {
  message("case reader_4000x3000")
  big <- many_clusters_case()$image
  path <- tempfile(fileext = ".bmp")
  write_bmp(path, big)
  reader <- if (exists("read_image", envir = ns)) get("read_image", envir = ns) else read_bmp
  gc()
  reset_peak()
  t <- median_time(function() reader(path))
  rows$reader <- table_row("reader_4000x3000", length(big), t, peak_mb())
  unlink(path)
}

# The photos, read from PNG files with every default, stage by stage, on
# 1, 4, 8 and all threads (or QUARNEL_BENCH_PHOTO_THREADS, e.g. "8,all") in
# interleaved runs (1, 4, 8, all, 1, ...).
photo_threads <- strsplit(Sys.getenv("QUARNEL_BENCH_PHOTO_THREADS", "1,4,8,all"), ",")[[1]]
photo_threads <- unique(ifelse(photo_threads == "all", all_threads,
                               suppressWarnings(as.integer(photo_threads))))
photo_threads <- photo_threads[!is.na(photo_threads)]
photo_rows <- list()
photos <- if (requireNamespace("png", quietly = TRUE)) bench_photos(root) else list()
photos <- photos[grepl(case_filter, names(photos))]
for (name in names(photos)) {
  message("photo ", name, " (", format(Sys.time(), "%H:%M:%S"), ")")
  path <- photos[[name]](tempfile(fileext = ".png"))
  counts <- photo_threads
  got <- list()
  for (r in seq_len(runs)) for (k in counts) {
    gc()
    row <- photo_stages(path, k)
    row$load <- load_average()
    got[[length(got) + 1L]] <- row
  }
  got <- do.call(rbind, got)
  for (k in counts) {
    mine <- got[got$threads == k, ]
    med <- mine[1, ]
    for (col in grep("_s$", names(mine), value = TRUE)) med[[col]] <- stats::median(mine[[col]])
    med$load <- paste(unique(mine$load), collapse = "; ")
    photo_rows[[length(photo_rows) + 1L]] <- cbind(photo = name, med)
  }
  unlink(path)
}

tab <- do.call(rbind, rows)
rownames(tab) <- NULL
tab$one_over_complete <- tab$one_thread_s / tab$complete_s
tab$all_over_complete_all <- tab$all_threads_s / tab$complete_all_s
tab$scipy_over_one <- tab$scipy_s / tab$one_thread_s
tab$scipy_over_all <- tab$scipy_s / tab$all_threads_s
tab$scipy_over_complete <- tab$scipy_s / tab$complete_s

fmt <- function(x, d = 3) ifelse(is.na(x), "-", formatC(x, format = "f", digits = d, big.mark = ","))
star <- function(x, sampled, d = 3) paste0(fmt(x, d), ifelse(sampled & !is.na(x), "*", ""))
out <- data.frame(
  case = tab$case,
  clusters = fmt(tab$clusters, 0),
  largest = fmt(tab$largest, 0),
  `1 thread s` = paste0(fmt(tab$one_thread_s), ifelse(tab$runs < runs, "+", "")),
  `all s` = fmt(tab$all_threads_s),
  `RSS MB` = fmt(tab$peak_rss_mb, 0),
  searches = ifelse(is.na(tab$searches), "-",
                    sprintf("%s / %s", fmt(tab$searches, 0), fmt(tab$complete_searches, 0))),
  `complete s` = star(tab$complete_s, tab$complete_sampled),
  `complete all s` = fmt(tab$complete_all_s),
  `SciPy s` = star(tab$scipy_s, tab$scipy_sampled),
  `SciPy/1` = fmt(tab$scipy_over_one, 1),
  `SciPy/all` = fmt(tab$scipy_over_all, 1),
  `SciPy/complete` = fmt(tab$scipy_over_complete, 1),
  `loop/floor` = fmt(tab$loop_over_floor, 2),
  `1/complete` = fmt(tab$one_over_complete, 2),
  `all/complete all` = fmt(tab$all_over_complete_all, 2),
  check.names = FALSE)

header <- c(
  sprintf("quarnel benchmark, %s; %s; all threads = %s; load average %s before, %s after;",
          format(started, "%Y-%m-%d %H:%M UTC", tz = "UTC"), machine(),
          if (has_threads) all_threads else "- (no threads argument)", load_before, load_average()),
  sprintf("median of %d runs (+: one run, the first took over %d s); %.0f minutes in all.",
          runs, slow_run, as.numeric(difftime(Sys.time(), started, units = "mins"))),
  "1 thread s, all s: the whole quarnel() call; searches: single-source searches run (1 thread)",
  "/ the complete search's count; complete s: the same call with the pruning switched off, or",
  "(*) the complete search loop timed on the largest cluster from sampled sources and scaled;",
  sprintf("complete all s: the call with the pruning off on all threads (up to n = %d, one run above %d);",
          complete_all_max, complete_max),
  "SciPy s: csgraph.dijkstra from every source of the largest cluster on the same step weights",
  sprintf("(* above n = %d: from %d evenly spaced sources, scaled by n / %d).",
          peer_max, sample_size, sample_size))
lines <- c(header, "", utils::capture.output(print(out, right = TRUE, row.names = FALSE)))
writeLines(lines)
dir.create(file.path(root, "bench", "results"), showWarnings = FALSE)
file <- file.path(root, "bench", "results",
                  paste0("bench-", format(Sys.time(), "%Y%m%d-%H%M%S"), ".txt"))
writeLines(lines, file)
utils::write.csv(tab, sub("\\.txt$", ".csv", file), row.names = FALSE)

# The photo table: the median seconds of each stage, the load averages of
# the runs beside them.
photo_lines <- character(0)
if (length(photo_rows)) {
  ph <- do.call(rbind, photo_rows)
  rownames(ph) <- NULL
  pout <- data.frame(photo = ph$photo, `largest cluster` = fmt(ph$largest, 0),
                     threads = ph$threads, read = fmt(ph$read_s, 2),
                     detection = fmt(ph$detection_s, 2), census = fmt(ph$census_s, 2),
                     search = fmt(ph$search_s, 2), widths = fmt(ph$widths_s, 2),
                     network = fmt(ph$network_s, 2), `quarnel(path)` = fmt(ph$call_s, 2),
                     searches = fmt(ph$searches, 0), `load average` = ph$load,
                     check.names = FALSE)
  photo_lines <- c("", sprintf(paste("Photos (PNG, `quarnel(path)` with every default; seconds,",
                                     "median of %d interleaved runs per thread count):"), runs),
                   "", markdown_table(pout))
  writeLines(photo_lines)
  utils::write.csv(ph, sub("\\.txt$", "-photos.csv", file), row.names = FALSE)
}
quote_tables(root, c(paste(header, collapse = " "), "", markdown_table(out), photo_lines))
message("written: ", file)
