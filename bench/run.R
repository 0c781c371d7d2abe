# The benchmark: Rscript bench/run.R   (from the repository root or anywhere)
#
# Installs the package from this checkout into a temporary library, draws
# every image itself (bench/images.R, bench/photos.R), runs every case on
# 1, 4, 8 and all threads in interleaved rounds (bench/threads.R), the
# complete search and the peer beside them, then the photos stage by stage,
# prints the tables and writes them to bench/results/ and bench/table.md
# (bench/quote.R).  The peer, SciPy's csgraph.dijkstra, runs in
# bench/scipy_dijkstra.py (bench/setup.sh installs it); without it the peer
# columns stay empty.
# Environment: QUARNEL_BENCH_RUNS (rounds per case, default 5),
# QUARNEL_BENCH_CASES (a regular expression selecting case and photo names),
# QUARNEL_BENCH_THREADS ("all threads", default: the package's own default),
# QUARNEL_BENCH_PYTHON (the Python with SciPy), QUARNEL_BENCH_PHOTO_THREADS
# (the photos' thread counts, default "1,4,8,all"), QUARNEL_BENCH_CALL_LIMIT
# (seconds one timed call may take, default 100; a photo's:
# QUARNEL_BENCH_PHOTO_CALL_LIMIT, default 180), QUARNEL_BENCH_CASE_BUDGET
# and QUARNEL_BENCH_PHOTO_BUDGET (seconds after which a case or a photo
# starts no new round, default 120 and 240), QUARNEL_BENCH_MINUTES (the
# run's length: once it is spent the cases not yet begun are skipped,
# default 40; the shapes leave the photos their budgets).

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), ".."))
env_number <- function(name, default) {
  x <- suppressWarnings(as.numeric(Sys.getenv(name, "")))
  if (length(x) != 1L || is.na(x) || x <= 0) default else x
}
runs <- as.integer(env_number("QUARNEL_BENCH_RUNS", 5))
case_filter <- Sys.getenv("QUARNEL_BENCH_CASES", ".")
call_limit <- env_number("QUARNEL_BENCH_CALL_LIMIT", 100)
photo_limit <- env_number("QUARNEL_BENCH_PHOTO_CALL_LIMIT", 180)
case_budget <- env_number("QUARNEL_BENCH_CASE_BUDGET", 120)
photo_budget <- env_number("QUARNEL_BENCH_PHOTO_BUDGET", 240)
run_minutes <- env_number("QUARNEL_BENCH_MINUTES", 40)
slow_run <- 15         # seconds: a complete-search timing whose first run takes longer runs once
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
source(file.path(root, "bench", "threads.R"))

native <- function(name, ...) .Call(name, ..., PACKAGE = "quarnel")
ns <- asNamespace("quarnel")
cores <- parallel::detectCores()
all_threads <- as.integer(Sys.getenv("QUARNEL_BENCH_THREADS", NA))
if (is.na(all_threads)) all_threads <- quarnel_threads()
counts <- unique(c(1L, 4L, 8L, all_threads))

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
# The run's own clock: after run_minutes the cases not yet begun are
# skipped, and no call runs past the end.  While the shapes run, the
# photos' share stays reserved (reserve_minutes, set once the photos are
# chosen).
started <- Sys.time()
reserve_minutes <- 0
minutes_left <- function() {
  run_minutes - reserve_minutes - as.numeric(difftime(Sys.time(), started, units = "mins"))
}
limit_now <- function() max(1, min(call_limit, 60 * minutes_left()))
photo_limit_now <- function() max(1, min(photo_limit, 60 * minutes_left()))

# Median of up to n wall times, each under the call limit; a function whose
# first run takes longer than slow_run seconds runs once.  Returns
# c(seconds, runs made), NA seconds when the limit stopped it.
median_time <- function(f, n = runs) {
  times <- numeric(0)
  repeat {
    got <- timed_call(f, limit_now())
    if (got$over) return(c(NA_real_, 0))
    times <- c(times, got$s)
    if (length(times) >= n || times[1] > slow_run) break
  }
  c(stats::median(times), length(times))
}

# Warnings (a cluster covering much of the image, for one) are the
# analysis's advice to its users, not part of what is timed here.
analyse <- function(case, threads = 1L) {
  suppressWarnings(quarnel(case$image, threshold = case$threshold, alpha = case$alpha,
                           beta = case$beta, minSize = case$minSize, quiet = TRUE,
                           threads = threads))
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
                 stdout = TRUE, timeout = limit_now())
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


# A probe timed under the call limit: NA when the limit stopped it.
limited <- function(what, f) {
  got <- probe(what, timed_call(f, limit_now()))
  if (!is.list(got) || got$over) {
    if (is.list(got)) message("  ", what, ": over the limit of ", round(limit_now()), " s")
    return(NA_real_)
  }
  got$value
}

# One shape: the interleaved rounds on every thread count, then the
# complete search and the peer on its largest cluster.
run_case <- function(name, case) {
  message("case ", name, " (", format(Sys.time(), "%H:%M:%S"), ", load ", load_now(), ")")
  gc()
  reset_peak()
  searches <- NA_real_
  f <- function(k) {
    got <- analyse(case, k)
    if (k == 1L && is.na(searches)) searches <<- native("quarnel_search_count")
    got
  }
  m <- interleaved_rounds(f, counts, runs, min(case_budget, 60 * minutes_left()), limit_now(),
                          same_result)
  rss <- peak_mb()
  first <- m$first
  sizes <- lengths(first$crackclusters) / 2
  cl <- largest_cluster(first)
  med <- function(j) if (m$over[j]) NA_real_ else stats::median(m$times[, j], na.rm = TRUE)
  res <- data.frame(case = name, pixels = length(case$image), clusters = length(sizes),
                    largest = if (length(sizes)) max(sizes) else NA_real_,
                    one_thread_s = med(1L), all_threads_s = med(length(counts)),
                    runs = sum(!is.na(m$times[, 1L])), over = m$over[1L], limit = m$limit,
                    peak_rss_mb = rss, searches = searches,
                    complete_searches = sum(sizes), complete_s = NA_real_,
                    complete_sampled = FALSE, complete_all_s = NA_real_,
                    loop_over_floor = NA_real_, scipy_s = NA_real_, scipy_sampled = FALSE)
  threads <- thread_rows(name, res$largest, name %in% bench_large_cases, m, cores, runs)
  if (is.null(cl)) return(list(row = res, threads = threads))
  if (max(sizes) <= complete_max) {
    res$complete_s <- with_pruning(FALSE, function() median_time(function() analyse(case, 1L))[1])
  } else {
    res$complete_s <- limited("the complete search loop", function() complete_loop(case, cl))
    res$complete_sampled <- TRUE
  }
  if (max(sizes) <= complete_all_max) {
    res$complete_all_s <- with_pruning(FALSE, function() {
      median_time(function() analyse(case, all_threads), if (max(sizes) <= complete_max) runs else 1)[1]
    })
  }
  if (res$complete_sampled) {
    res$loop_over_floor <- res$complete_s /
      limited("the floor loop", function() complete_loop(case, cl, TRUE))
  }
  res$scipy_s <- limited("SciPy", function() peer_time(case, cl))
  res$scipy_sampled <- cl$n > peer_max
  list(row = res, threads = threads)
}

# A case, a photo or the reader skipped because the run's time is up.
skipped <- character(0)
time_is_up <- function(name) {
  # a case begun with less than a minute left would only show its limit
  if (minutes_left() > 1) return(FALSE)
  message("skipped ", name, ": the run's ", run_minutes, " minutes are spent",
          if (reserve_minutes > 0) sprintf(" (%.0f of them kept for the photos)", reserve_minutes))
  skipped <<- c(skipped, name)
  TRUE
}

photo_threads <- strsplit(Sys.getenv("QUARNEL_BENCH_PHOTO_THREADS", "1,4,8,all"), ",")[[1]]
photo_threads <- unique(ifelse(trimws(photo_threads) == "all", all_threads,
                               suppressWarnings(as.integer(photo_threads))))
photo_threads <- photo_threads[!is.na(photo_threads) & photo_threads >= 1L]
photo_rows <- list()
photos <- if (requireNamespace("png", quietly = TRUE)) bench_photos(root) else list()
photos <- photos[grepl(case_filter, names(photos))]
reserve_minutes <- min(run_minutes / 2, length(photos) * (photo_budget + photo_limit) / 60)
cases <- bench_cases()
cases <- cases[grepl(case_filter, names(cases))]
load_before <- load_average()
# The reader on a 24-bit BMP of the 4000 x 3000 image: quick, so first.
reader_row <- NULL
if (grepl(case_filter, "reader_4000x3000") && !time_is_up("reader_4000x3000")) {
  message("case reader_4000x3000")
  big <- many_clusters_case()$image
  path <- tempfile(fileext = ".bmp")
  write_bmp(path, big)
  gc()
  reset_peak()
  t <- median_time(function() ns$read_image(path))
  reader_row <- data.frame(case = "reader_4000x3000", pixels = length(big), seconds = t[1],
                           runs = t[2], peak_rss_mb = peak_mb())
  unlink(path)
  rm(big)
}

rows <- list()
thread_tab <- list()
for (name in names(cases)) {
  if (time_is_up(name)) next
  got <- run_case(name, cases[[name]]())
  rows[[name]] <- got$row
  thread_tab[[name]] <- got$threads
}

# The photos, read from PNG files with every default, stage by stage, on
# 1, 4, 8 and all threads (or QUARNEL_BENCH_PHOTO_THREADS, e.g. "8,all") in
# interleaved rounds (1, 4, 8, all, 1, ...).
reserve_minutes <- 0
if (length(photos)) clock_stages(ns)
for (name in names(photos)) {
  if (time_is_up(name)) next
  message("photo ", name, " (", format(Sys.time(), "%H:%M:%S"), ", load ", load_now(), ")")
  path <- photos[[name]](tempfile(fileext = ".png"))
  stages <- list()
  f <- function(k) {
    done <- FALSE
    # a call that its limit stops leaves the stages it went through
    on.exit(if (!done) stages[[length(stages) + 1L]] <<- stage_row(k))
    got <- photo_stages(path, k)
    done <- TRUE
    stages[[length(stages) + 1L]] <<- got$row
    got$result
  }
  m <- interleaved_rounds(f, sort(photo_threads), runs, min(photo_budget, 60 * minutes_left()),
                          photo_limit_now(), same_result, descending = TRUE)
  photo_rows[[name]] <- photo_table_rows(name, do.call(rbind, stages), m, cores, runs)
  unlink(path)
}

# ---- the tables
tab <- do.call(rbind, rows)
rownames(tab) <- NULL
fmt <- fmt_s
star <- function(x, sampled, d = 3) paste0(fmt(x, d), ifelse(sampled & !is.na(x), "*", ""))
out <- NULL
if (!is.null(tab)) {
  tab$one_over_complete <- tab$one_thread_s / tab$complete_s
  tab$all_over_complete_all <- tab$all_threads_s / tab$complete_all_s
  tab$scipy_over_one <- tab$scipy_s / tab$one_thread_s
  tab$scipy_over_all <- tab$scipy_s / tab$all_threads_s
  tab$scipy_over_complete <- tab$scipy_s / tab$complete_s
  out <- data.frame(
    case = tab$case,
    clusters = fmt(tab$clusters, 0),
    largest = fmt(tab$largest, 0),
    `1 thread s` = ifelse(tab$over, sprintf("> %.0f", tab$limit),
                          paste0(fmt(tab$one_thread_s), ifelse(tab$runs < runs, "+", ""))),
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
}
threads_out <- do.call(rbind, thread_tab)
if (!is.null(threads_out)) rownames(threads_out) <- NULL
photos_out <- do.call(rbind, photo_rows)
if (!is.null(photos_out)) rownames(photos_out) <- NULL

minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))
header <- c(
  sprintf("quarnel benchmark, %s; %s; all threads = %d; load average %s before, %s after; %.0f minutes in all%s.",
          format(started, "%Y-%m-%d %H:%M UTC", tz = "UTC"), machine(), all_threads,
          load_before, load_average(), minutes,
          if (case_filter != ".") sprintf(" (cases matching \"%s\")", case_filter) else ""),
  sprintf(paste("Rounds: up to %d interleaved (1, %s threads, 1, ...); a case starts no new round once",
                "%.0f s (a photo: %.0f s) are spent, and + marks fewer rounds; a call stops at %.0f s",
                "(\"> %.0f\", over budget)."),
          runs, paste(counts[-1], collapse = ", "), case_budget, photo_budget, call_limit, call_limit),
  if (length(skipped)) sprintf("Not run, the run's %.0f minutes being spent (the shapes leave the photos %.0f of them): %s.",
                               run_minutes, min(run_minutes / 2, length(photos) * (photo_budget + photo_limit) / 60),
                               paste(skipped, collapse = ", ")))
search_notes <- c(
  "1 thread s, all s: the whole quarnel() call, medians of the rounds; searches: single-source",
  "searches run (1 thread) / the complete search's count; complete s: the same call with the",
  "pruning switched off, or (*) the complete search loop timed on the largest cluster from",
  "sampled sources and scaled;",
  sprintf("complete all s: the call with the pruning off on all threads (up to n = %d, one run above %d);",
          complete_all_max, complete_max),
  "SciPy s: csgraph.dijkstra from every source of the largest cluster on the same step weights",
  sprintf("(* above n = %d: from %d evenly spaced sources, scaled by n / %d).",
          peer_max, sample_size, sample_size))
thread_notes <- c(
  "k / 1: the median over the rounds of the k-thread time over the same round's one-thread time,",
  "with its range; speedup = 1 / that median; load: the 1-minute load average at the start of",
  "the k-thread calls, median (range).  No slower: the median ratio at most 1.05.  Efficiency",
  sprintf("(the large clusters %s and the photos):", paste(bench_large_cases, collapse = ", ")),
  "8 threads at least 5x one, all threads at least 0.5 per thread, judged only while the load",
  sprintf("average is below half the cores (%.1f), \"unmet under load\" otherwise.", cores / 2))
photo_notes <- c(
  "Photos: PNG files, quarnel(path) with every default; the stages timed inside the call",
  "(read_image(), the automatic threshold, its bridges, the census, the native analysis with its",
  "searches), then crack_widths() and crack_network() on the result; seconds, medians of the",
  "interleaved rounds.  Targets: the search no longer than reading and detection together",
  "(search / (read + detection)), the call at most 10 s on 8 threads, no count slower than one",
  "thread, and the efficiency of the large clusters.  Each round runs the counts from all threads",
  sprintf("down; a call stops at %.0f s (\"> s\": the stage it was in, cut short), and fewer threads",
          photo_limit),
  "are then not run; against a one-thread call over the limit the ratio is an upper bound and the",
  "speedup a lower one.  Largest cluster: the census's, so also where the call was cut short.")
reader_lines <- if (is.null(reader_row)) character(0) else
  c("", sprintf("Reader: read_image() of a 24-bit BMP of 4000 x 3000: %s s (median of %d), peak RSS %.0f MB.",
                fmt(reader_row$seconds), reader_row$runs, reader_row$peak_rss_mb))

sections <- function(table_of) {
  c(if (!is.null(out)) c("", paste(search_notes, collapse = " "), "", table_of(out)),
    if (!is.null(threads_out)) c("", "Threads. ", paste(thread_notes, collapse = " "), "",
                                 table_of(threads_out)),
    if (!is.null(photos_out)) c("", paste(photo_notes, collapse = " "), "", table_of(photos_out)),
    reader_lines)
}
printed <- function(df) utils::capture.output(print(df, right = TRUE, row.names = FALSE))
lines <- c(header, sections(printed))
writeLines(lines)
dir.create(file.path(root, "bench", "results"), showWarnings = FALSE)
file <- file.path(root, "bench", "results",
                  paste0("bench-", format(Sys.time(), "%Y%m%d-%H%M%S"), ".txt"))
writeLines(lines, file)
if (!is.null(tab)) utils::write.csv(tab, sub("\\.txt$", ".csv", file), row.names = FALSE)
if (!is.null(threads_out)) utils::write.csv(threads_out, sub("\\.txt$", "-threads.csv", file), row.names = FALSE)
if (!is.null(photos_out)) utils::write.csv(photos_out, sub("\\.txt$", "-photos.csv", file), row.names = FALSE)
quote_tables(root, c(paste(header, collapse = " "), sections(markdown_table)))
message("written: ", file)
