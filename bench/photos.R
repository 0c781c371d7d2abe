# The benchmark's camera-size photos: drawn from fixed seeds, written as
# PNG files (the png package) and analysed from their paths with every
# default, stage by stage.  Sourced by bench/run.R.

# A photo of a crack network: a lit surface (vignetting, a slow gradient,
# sensor noise, grain) with `cracks` wandering cracks 1 to 4 pixels wide
# that branch now and then.  rows x cols grey values on 0-255.
network_photo <- function(rows, cols, seed, cracks = 40) bench_seed(seed, {
  y <- rep(seq_len(rows), times = cols)
  x <- rep(seq_len(cols), each = rows)
  r2 <- ((y - rows / 2) / rows)^2 + ((x - cols / 2) / cols)^2
  img <- 170 - 60 * r2 + 15 * (x / cols) + stats::rnorm(rows * cols, 0, 4)
  walks <- lapply(seq_len(cracks), function(i) {
    n <- round(stats::runif(1, 0.1, 0.35) * max(rows, cols))
    heading <- stats::runif(1, 0, 2 * pi) + cumsum(stats::rnorm(n, 0, 0.04))
    start <- c(stats::runif(1, 1, rows), stats::runif(1, 1, cols))
    width <- stats::runif(1, 1, 4) * exp(0.2 * sin(seq_len(n) / stats::runif(1, 40, 200)))
    data.frame(y = start[1] + cumsum(sin(heading)), x = start[2] + cumsum(cos(heading)),
               r = width / 2)
  })
  pts <- do.call(rbind, walks)
  dark <- logical(rows * cols)
  for (dy in -2:2) for (dx in -2:2) {
    near <- dy^2 + dx^2 <= pmax(pts$r, 0.5)^2
    yy <- round(pts$y[near]) + dy
    xx <- round(pts$x[near]) + dx
    ok <- yy >= 1 & yy <= rows & xx >= 1 & xx <= cols
    dark[yy[ok] + (xx[ok] - 1) * rows] <- TRUE
  }
  img[dark] <- img[dark] * stats::runif(sum(dark), 0.45, 0.7)
  matrix(pmin(pmax(round(img), 0), 255), rows, cols)
})

# The photos, name -> function(dir) writing the PNG and returning its path
# with a description.  One photo per kind: two of tools/photos_check.R's
# kinds at camera size (its check_photo() takes a size), the crack network
# at 3000 x 4000 and at 6000 x 8000.
bench_photos <- function(root) {
  check <- new.env()
  sys.source(file.path(root, "tools", "photos_check.R"), envir = check)
  png_of <- function(img, path) {
    png::writePNG(img / 255, path)
    path
  }
  list(
    network_3000x4000 = function(path) png_of(network_photo(3000, 4000, 3040), path),
    network_6000x8000 = function(path) png_of(network_photo(6000, 8000, 6080, cracks = 80), path),
    branching_3000x4000 = function(path)
      png_of(check$check_photo(4L, "branching", size = c(3000L, 4000L))$image, path),
    alligator_3000x4000 = function(path)
      png_of(check$check_photo(5L, "alligator", size = c(3000L, 4000L))$image, path)
  )
}

# The stages of quarnel(path), each timed inside the call itself: the
# functions that quarnel() calls for them are wrapped, in the namespace of
# the bench's own installed copy, by one that adds its elapsed time to the
# stage's clock.  The search is the native analysis, which
# with_analysis_progress() evaluates.
photo_stage_functions <- c(read = "read_image", detection = "choose_threshold",
                           bridges = "bridge_detected", census = "look_at_clusters",
                           search = "with_analysis_progress")
stage_clock <- new.env()

clock_stages <- function(ns) {
  for (stage in names(photo_stage_functions)) {
    fn <- photo_stage_functions[[stage]]
    inner <- get(fn, envir = ns)
    if (!is.null(attr(inner, "bench_inner"))) next
    wrapper <- local({
      inner <- inner
      stage <- stage
      function(...) {
        start <- proc.time()[[3]]
        on.exit(stage_clock[[stage]] <- stage_clock[[stage]] + proc.time()[[3]] - start)
        value <- inner(...)
        if (stage == "census") stage_clock$largest <- value[["largest_cluster"]]
        value
      }
    })
    attr(wrapper, "bench_inner") <- inner
    unlockBinding(fn, ns)
    assign(fn, wrapper, envir = ns)
    lockBinding(fn, ns)
  }
}

# quarnel(path) with every default on `threads` threads, its stages timed
# inside the call, then crack_widths() and crack_network() on its result.
# Returns the result and one row of seconds.
photo_stages <- function(path, threads) {
  clear_stage_clock()
  timed <- function(expr) {
    t <- system.time(value <- force(expr))[["elapsed"]]
    list(value = value, s = t)
  }
  whole <- timed(suppressWarnings(quarnel(path, quiet = TRUE, threads = threads)))
  searches <- .Call("quarnel_search_count", PACKAGE = "quarnel")
  widths <- timed_or_failed("crack_widths()", crack_widths(whole$value))
  network <- timed_or_failed("crack_network()", crack_network(whole$value))
  sizes <- lengths(whole$value$crackclusters) / 2
  row <- stage_row(threads, whole$s, widths$s, network$s, searches)
  row$clusters <- length(sizes)
  row$largest <- if (length(sizes)) max(sizes) else 0
  list(result = whole$value, row = row)
}

# A stage after the call whose failure leaves its cell empty (NaN: "failed")
# and says why, instead of ending the run.
timed_or_failed <- function(what, expr) {
  start <- proc.time()[[3]]
  tryCatch({
    force(expr)
    list(s = proc.time()[[3]] - start)
  }, error = function(e) {
    if (is_time_limit_error(e)) stop(e)
    message("  ", what, " failed: ", conditionMessage(e))
    list(s = NaN)
  })
}

clear_stage_clock <- function() {
  for (stage in names(photo_stage_functions)) stage_clock[[stage]] <- 0
  stage_clock$largest <- NA_real_
  stage_clock$load <- load_now()
}

# The clock's stages as one row; a call stopped by its time limit gives
# the stages it got through, the one it was in cut short (over = TRUE).
stage_row <- function(threads, call_s = NA_real_, widths_s = NA_real_, network_s = NA_real_,
                      searches = NA_real_) {
  clock <- mget(c(names(photo_stage_functions), "largest", "load"), envir = stage_clock)
  data.frame(threads = threads, over = is.na(call_s), read_s = clock$read,
             detection_s = clock$detection, bridges_s = clock$bridges, census_s = clock$census,
             search_s = clock$search, call_s = call_s, widths_s = widths_s,
             network_s = network_s, clusters = NA_real_, largest = as.numeric(clock$largest),
             searches = searches, load = clock$load)
}

# The rows of one photo's table: per thread count the median seconds of
# each stage over its rounds, the load averages, and the targets: the
# search no longer than reading and detection together, the call at most
# 10 s on 8 threads, no count slower than one thread, and the threads'
# efficiency.
photo_table_rows <- function(name, stages, m, cores, rounds_wanted) {
  threads <- if (m$counts[1L] == 1L) thread_rows(name, NA, TRUE, m, cores, rounds_wanted)
  if (is.null(stages)) stages <- stage_row(0L)[0L, ]
  out <- list()
  for (j in seq_along(m$counts)) {
    k <- m$counts[j]
    mine <- stages[stages$threads == k, , drop = FALSE]
    whole <- mine[!mine$over, , drop = FALSE]
    cut <- mine[mine$over, , drop = FALSE]
    use <- if (nrow(whole)) whole else cut
    med <- function(col, rows = use) if (nrow(rows)) stats::median(rows[[col]]) else NA_real_
    # a stage the limit cut short shows how far it got
    cell <- function(col) {
      if (nrow(whole) && all(is.nan(whole[[col]]))) return("failed")
      if (nrow(whole)) return(fmt_s(med(col), 2))
      if (!nrow(cut)) return("-")
      if (col == "call_s") return(sprintf("> %.0f", m$limit))
      v <- med(col)
      if (is.na(v)) "-" else if (col == "search_s" && v > 0) sprintf("> %.0f", v) else if (v > 0) fmt_s(v, 2) else "-"
    }
    search_target <- if (nrow(whole)) {
      r <- med("search_s") / (med("read_s") + med("detection_s"))
      if (r <= 1) sprintf("met (%.2f)", r) else sprintf("missed: %.2fx", r)
    } else if (nrow(cut) && med("search_s") > med("read_s") + med("detection_s")) {
      sprintf("missed: > %.2fx", med("search_s") / (med("read_s") + med("detection_s")))
    } else "-"
    call_target <- if (k != 8L) "-" else if (!nrow(whole)) {
      if (m$not_run[j]) "missed: more threads took over the limit"
      else sprintf("missed: > %.0f s", m$limit)
    } else {
      t <- med("call_s")
      if (t <= 10) sprintf("met (%.1f s)", t) else sprintf("missed: %.1f s, %.1fx", t, t / 10)
    }
    tr <- if (j > 1L && !is.null(threads)) threads[threads$threads == k, , drop = FALSE][1L, ] else NULL
    load <- if (nrow(mine)) sprintf("%.1f (%.1f-%.1f)", med("load", mine), min(mine$load), max(mine$load)) else "-"
    largest <- if (nrow(whole)) med("largest") else if (nrow(cut)) med("largest", cut) else NA
    if (is.na(largest) && any(!is.na(stages$largest))) largest <- max(stages$largest, na.rm = TRUE)
    out[[length(out) + 1L]] <- data.frame(
      photo = name, `largest cluster` = fmt_s(largest, 0),
      threads = k, runs = if (m$not_run[j]) "not run" else
        paste0(nrow(whole), if (nrow(whole) < rounds_wanted) "+" else ""),
      read = cell("read_s"), detection = cell("detection_s"), bridges = cell("bridges_s"),
      census = cell("census_s"), search = cell("search_s"), `quarnel(path)` = cell("call_s"),
      widths = cell("widths_s"), network = cell("network_s"),
      searches = if (nrow(whole)) fmt_s(med("searches"), 0) else "-", load = load,
      `search <= read + detection` = search_target, `call <= 10 s on 8` = call_target,
      `k / 1 (range)` = if (is.null(tr) || tr$`k / 1` == "-") "-" else paste(tr$`k / 1`, tr$range),
      `no slower` = if (is.null(tr)) "-" else tr$`no slower`,
      efficiency = if (is.null(tr)) "-" else tr$efficiency,
      check.names = FALSE)
  }
  do.call(rbind, out)
}
