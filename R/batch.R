# Many images with the same parameters.  The analysis keeps its working
# state in the shared library's module-level variables, so files analysed
# side by side go to separate processes (forked on Unix, socket workers
# otherwise); within one analysis, the searches of a large cluster run on
# the threads that `threads` allows.
quarnel_files <- function(files, threshold = "auto", alpha = 0.01, beta = 0.1, minSize = 20,
                          max_cluster = Inf, pixel_size = NULL, cores = 1L, cl = NULL,
                          threads = quarnel_threads(), unit = NULL, keep = FALSE,
                          columns = NULL, use_future = NULL, bridge = TRUE) {
  # an empty name is no file at all: refused here, not by the reader inside
  # the batch, whose argument error would end the batch at that file
  if (!is.character(files) || anyNA(files) || !all(nzchar(files)))
    stop("'files' must be a character vector of file paths without NA or empty names",
         call. = FALSE)
  settings <- check_params(threshold, alpha, beta, minSize)
  settings$max_cluster <- check_limit(max_cluster, "max_cluster")
  settings$unit <- table_unit(unit, !is.null(pixel_size))
  pixel_size <- check_positive(pixel_size, "pixel_size", or_null = TRUE)
  # a pixel size in millimetres also sets the detector's unit, as in quarnel()
  settings$detector_mm <- !is.null(pixel_size) && identical(settings$unit, "mm")
  settings$pixel_size <- pixel_size %||% 1
  check_flag(bridge, "bridge")
  settings$bridge <- bridge
  cores <- check_whole(cores, "cores", lower = 1)
  check_flag(keep, "keep")
  settings$keep <- keep
  settings$columns <- check_batch_columns(columns, settings$pixel_size)
  threads <- check_threads(threads)
  # the killing of workers must not need a namespace load once a time limit
  # has passed: every R evaluation then raises the limit again
  loadNamespace("tools")
  if (!is.null(cl) && !inherits(cl, "cluster"))
    stop("'cl' must be NULL or a cluster made by parallel::makeCluster()", call. = FALSE)

  files <- as.vector(files)
  if (on_future_plan(use_future, cores, cl))
    return(future_batch(files, settings, threads))
  # workers times threads never exceed `threads`
  workers <- if (!is.null(cl)) length(cl) else min(cores, max(1L, length(files)))
  settings$threads <- max(1L, threads %/% max(1L, workers))
  progress <- files_progress(length(files))
  on.exit(progress$done(), add = TRUE)
  if (!is.null(cl)) {
    done <- on_user_cluster(cl, files, settings)
  } else if (cores > 1L && length(files) > 1L) {
    workers <- min(cores, length(files))
    done <- if (.Platform$OS.type == "windows") on_own_cluster(files, settings, workers)
            else forked(files, settings, workers)
  } else {
    done <- lapply(files, function(file) {
      d <- batch_one(file, settings = settings)
      progress$tick()
      d
    })
  }
  progress$finish()  # socket clusters report once, at their end
  collect_batch(files, done, unit = settings$unit, pixel_size = settings$pixel_size,
                columns = settings$columns, keep = keep)
}

# The columns of a batch's crack table: the crack's number within its file,
# and lengths and widths in the unit of the pixel size with their values in
# pixels beside them.
batch_columns <- c("file", "crack", "length", "length_px", "size", "start_x", "start_y",
                   "end_x", "end_y", "mean_width", "mean_width_px", "median_width",
                   "median_width_px", "max_width", "max_width_px")

# One file, start to end.  Only the file's own failure (it cannot be read,
# or its analysis fails) comes back as data, so that one bad file never
# stops the others; any other condition (a time limit, an interrupt) ends
# the batch.  Warnings are kept as text and raised by the main process.
batch_one <- function(file, settings) {
  start <- proc.time()[["elapsed"]]
  warnings <- character()
  census <- NULL
  threshold <- NA_real_
  outcome <- withCallingHandlers(
    tryCatch({
      image <- read_image(file)
      r <- quarnel(image, threshold = settings$threshold, alpha = settings$alpha,
                   beta = settings$beta, minSize = settings$minSize,
                   max_cluster = settings$max_cluster, quiet = TRUE,
                   threads = settings$threads, bridge = settings$bridge %||% TRUE,
                   pixel_size = if (isTRUE(settings$detector_mm)) settings$pixel_size)
      census <- attr(r, "census")
      threshold <- attr(r, "params")$threshold
      rows <- with_table_columns(batch_rows(r, settings$pixel_size), r, settings)
      list(rows = rows, problem = NULL, result = if (isTRUE(settings$keep)) kept_result(r, file))
    },
    quarnel_file_error = function(e) list(problem = conditionMessage(e)),
    quarnel_analysis_error = function(e) {
      census <<- e$census
      if (!is.null(e$threshold)) threshold <<- e$threshold
      list(problem = sprintf("analysis of '%s' failed: %s", file, conditionMessage(e)))
    }),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  outcome$warnings <- warnings
  outcome$threshold <- threshold
  outcome$largest_cluster <- if (is.null(census)) NA_integer_
                             else as.integer(census[["largest_cluster"]])
  outcome$seconds <- proc.time()[["elapsed"]] - start
  outcome
}

# A cluster the caller owns is left to the caller.  Each worker gets one
# file at a time, so that a time limit, an interrupt or a worker's failure
# sends no more: the files still running are waited for (5 s at most) and
# the error names the files not done.  A cluster whose nodes have no
# connection to talk on (not made by parallel) gets its files all at once.
on_user_cluster <- function(cl, files, settings) {
  cons <- lapply(cl, function(node) if (is.list(node)) node$con)
  if (!all(vapply(cons, inherits, logical(1L), "connection")))
    return(on_cluster_at_once(cl, files, settings))
  done <- vector("list", length(files))
  running <- rep(0L, length(cl))  # the file index each worker holds, 0 when idle
  next_file <- 1L
  send <- function(k, i) {
    serialize(list(type = "EXEC", data = list(fun = batch_one, args = list(files[i], settings),
                                              return = TRUE, tag = i), tag = NULL), cons[[k]])
  }
  receive <- function(k) {
    msg <- unserialize(cons[[k]])
    i <- running[k]
    running[k] <<- 0L
    if (!isTRUE(msg$success))
      stop(sprintf("a worker of 'cl' failed on '%s': %s", files[i], paste(msg$value, collapse = " ")),
           call. = FALSE)
    done[[i]] <<- msg$value
    progress_file_done()
  }
  outcome <- tryCatch({
    while (next_file <= length(files) || any(running > 0L)) {
      for (k in which(running == 0L)) {
        if (next_file > length(files)) break
        send(k, next_file)
        running[k] <- next_file
        next_file <- next_file + 1L
      }
      busy <- which(running > 0L)
      ready <- socketSelect(cons[busy], timeout = 0.1)
      for (k in busy[ready]) receive(k)
    }
    NULL
  }, error = function(e) conditionMessage(e),
     interrupt = function(i) "the batch was interrupted")
  if (is.null(outcome)) return(done)
  # no more files go out; the ones running are collected while they come
  waited_until <- proc.time()[["elapsed"]] + 5
  repeat {
    busy <- which(running > 0L)
    left <- waited_until - proc.time()[["elapsed"]]
    if (!length(busy) || left <= 0) break
    got <- tryCatch({
      ready <- socketSelect(cons[busy], timeout = min(left, 0.25))
      for (k in busy[ready]) tryCatch(receive(k), error = function(e) NULL)
      TRUE
    }, error = function(e) FALSE, interrupt = function(i) FALSE)
    if (!got) break
  }
  missing <- files[vapply(done, is.null, logical(1L))]
  stop(outcome, sprintf("; %d of %d files not done: %s", length(missing), length(files),
                        paste(sprintf("'%s'", missing), collapse = ", ")),
       if (any(running > 0L))
         sprintf(paste0("; 'cl' holds unread results of %d files still running and must be ",
                        "stopped with parallel::stopCluster(cl)"), sum(running > 0L)),
       call. = FALSE)
}

on_cluster_at_once <- function(cl, files, settings) {
  busy <- function(what)
    stop(what, " (the workers of 'cl' may still be busy with files of this batch)",
         call. = FALSE)
  tryCatch(parallel::parLapply(cl, files, batch_one, settings = settings),
           error = function(e) busy(conditionMessage(e)),
           interrupt = function(i) busy("the batch was interrupted"))
}

# A socket cluster of the batch's own: its workers are ended by their
# process ids however the batch ends, then the cluster is stopped.
on_own_cluster <- function(files, settings, workers) {
  cl <- parallel::makePSOCKcluster(workers)
  pids <- unlist(parallel::clusterCall(cl, Sys.getpid))
  finished <- FALSE
  on.exit({
    if (!finished) tools::pskill(pids, tools::SIGKILL)
    try(parallel::stopCluster(cl), silent = TRUE)
  })
  done <- parallel::parLapply(cl, files, batch_one, settings = settings)
  finished <- TRUE
  done
}

# One forked process per file, at most `workers` at a time.  The main
# process waits in short slices, so that an interrupt or a time limit
# reaches it; whenever it leaves early, the processes still running are
# killed by their ids.  A child that fails with a condition that is not its
# file's own ends the batch with that condition.
forked <- function(files, settings, workers) {
  done <- vector("list", length(files))
  running <- list()  # the jobs by process id, each with its file's index
  on.exit(end_jobs(running))
  next_file <- 1L
  while (next_file <= length(files) || length(running)) {
    while (length(running) < workers && next_file <= length(files)) {
      # no interrupt or time limit between the fork and the bookkeeping, so
      # that no child can be missed by the kill on the way out
      suspendInterrupts({
        job <- parallel::mcparallel(batch_one(files[next_file], settings), silent = TRUE)
        running[[as.character(job$pid)]] <- list(job = job, index = next_file)
      })
      next_file <- next_file + 1L
    }
    got <- parallel::mccollect(lapply(running, `[[`, "job"), wait = FALSE, timeout = 0.1)
    Sys.sleep(0)  # lets R notice an interrupt or a time limit
    for (pid in names(got)) {
      i <- running[[pid]]$index
      running[[pid]] <- NULL
      value <- got[[pid]]
      if (inherits(value, "try-error")) stop(attr(value, "condition"))
      if (!is.null(value)) done[[i]] <- value
      progress_file_done()
    }
  }
  done
}

end_jobs <- function(running) {
  if (!length(running)) return(invisible())
  jobs <- lapply(running, `[[`, "job")
  tools::pskill(vapply(jobs, `[[`, integer(1L), "pid"), tools::SIGKILL)
  # reaps the killed children, which have nothing left to send; a second
  # at most, so that a child the kill has not reached yet holds nothing up
  # (that they delivered nothing, or were reaped already, is no news here)
  for (attempt in 1:20) {
    got <- suppressWarnings(tryCatch(parallel::mccollect(jobs, wait = FALSE, timeout = 0.05),
                                     error = function(e) NULL))
    jobs <- jobs[!names(jobs) %in% names(got)]
    if (!length(jobs)) break
  }
  invisible()
}

# A file's crack rows, in the columns of batch_columns.
batch_rows <- function(r, pixel_size) {
  t <- crack_records(r)
  w <- crack_widths(r)
  c(list(crack = seq_along(t$length)), with_px(list(length = t$length), pixel_size),
    t[c("size", "start_x", "start_y", "end_x", "end_y")],
    with_px(list(mean_width = w$mean_width_px, median_width = w$median_width_px,
                 max_width = w$max_width_px), pixel_size))
}

collect_batch <- function(files, done, unit = "px", pixel_size = 1, columns = NULL,
                          keep = FALSE) {
  n <- length(files)
  report <- data.frame(file = files, status = rep("ok", n), threshold = rep(NA_real_, n),
                       cracks = rep(NA_integer_, n), total_length = rep(NA_real_, n),
                       largest_cluster = rep(NA_integer_, n), seconds = rep(NA_real_, n),
                       stringsAsFactors = FALSE)
  parts <- vector("list", n)
  results <- vector("list", n)
  for (i in seq_len(n)) {
    d <- done[[i]]
    if (!is.list(d) || !("seconds" %in% names(d)))
      d <- list(problem = sprintf("'%s': the worker process ended without a result", files[i]))
    for (w in d$warnings) warning(sprintf("'%s': %s", files[i], w), call. = FALSE)
    report$threshold[i] <- if (is.null(d$threshold)) NA_real_ else d$threshold
    report$largest_cluster[i] <- if (is.null(d$largest_cluster)) NA_integer_
                                 else d$largest_cluster
    report$seconds[i] <- if (is.null(d$seconds)) NA_real_ else d$seconds
    if (!is.null(d$problem)) {
      report$status[i] <- d$problem
      next
    }
    report$cracks[i] <- length(d$rows$length)
    report$total_length[i] <- sum(d$rows$length_px)
    parts[[i]] <- c(list(file = rep(files[i], length(d$rows$length))), d$rows)
    if (!is.null(d$result)) results[i] <- list(d$result)
  }
  out <- bind_crack_rows(parts, unit, pixel_size, columns)
  failed <- report$status != "ok"
  if (any(failed))
    warning(sprintf("%d of %d files could not be analysed and add no rows:\n%s",
                    sum(failed), n, paste(report$status[failed], collapse = "\n")),
            call. = FALSE)
  attr(out, "failed") <- files[failed]
  attr(out, "files") <- report
  if (keep) attr(out, "results") <- results
  out
}

# The crack rows of several files as one data frame, with the types of the
# columns kept when there are none.
bind_crack_rows <- function(parts, unit = "px", pixel_size = 1, columns = NULL) {
  cols <- c(batch_columns, setdiff(columns, batch_columns))
  integers <- c("crack", "size", "start_x", "start_y", "end_x", "end_y")
  empty <- lapply(stats::setNames(batch_columns, batch_columns), function(col)
    if (col == "file") character() else if (col %in% integers) integer() else double())
  empty <- c(empty, table_column_types[setdiff(names(table_column_types), batch_columns)])
  parts <- c(list(empty), parts[!vapply(parts, is.null, logical(1L))])
  out <- lapply(stats::setNames(cols, cols), function(col) unlist(lapply(parts, .subset2, col),
                                                                  use.names = FALSE))
  out <- structure(out, class = "data.frame", row.names = seq_along(out$file))
  as_crack_table(out, unit, pixel_size)
}

# The tables of several batches as one, as if one batch had read all their
# files: the crack rows, the failed files and the per-file table, in the
# order given.
rbind_batches <- function(...) {
  batches <- list(...)
  if (length(batches) == 1L && is.list(batches[[1L]]) && !is.data.frame(batches[[1L]]))
    batches <- batches[[1L]]
  ok <- vapply(batches, function(b) is.data.frame(b) && is.data.frame(attr(b, "files")) &&
                 is.character(attr(b, "failed")) &&
                 identical(names(b)[seq_along(batch_columns)], batch_columns) &&
                 all(names(b)[-seq_along(batch_columns)] %in% names(table_column_types)),
               logical(1L))
  if (!all(ok))
    stop(sprintf("argument %d must be a table returned by quarnel_files()", which(!ok)[1L]),
         call. = FALSE)
  units <- vapply(batches, function(b) attr(b, "unit") %||% "px", character(1L))
  sizes <- vapply(batches, function(b) attr(b, "pixel_size") %||% 1, double(1L))
  if (length(unique(units)) > 1L)
    stop("the tables must all have been made with a 'pixel_size', or all without, ",
         "and in one unit, not ", paste(unique(units), collapse = " and "), call. = FALSE)
  if (length(unique(lapply(batches, names))) > 1L)
    stop("the tables must all have the same columns (the same 'columns' of quarnel_files())",
         call. = FALSE)
  extra <- if (length(batches)) setdiff(names(batches[[1L]]), batch_columns)
  out <- bind_crack_rows(lapply(batches, function(b) as.list(b)),
                         if (length(units)) units[1L] else "px",
                         if (length(unique(sizes)) == 1L) sizes[1L] else NA_real_, extra)
  attr(out, "failed") <- unlist(lapply(batches, attr, "failed"), use.names = FALSE)
  if (is.null(attr(out, "failed"))) attr(out, "failed") <- character()
  report <- do.call(rbind, lapply(batches, attr, "files"))
  if (is.null(report)) report <- attr(collect_batch(character(), list()), "files")
  rownames(report) <- NULL
  attr(out, "files") <- report
  out
}
