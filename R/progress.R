# Progress of long work, drawn on stderr as one line.  Where the terminal
# can redraw a line (cli, when installed, knows the consoles that can:
# terminals, RStudio, and not a log file), the line is rewritten in place and
# cleared when the work ends; elsewhere a line is written now and then.
# Shown in interactive sessions only, unless getOption("quarnel.progress")
# says otherwise: TRUE shows it anywhere, FALSE nowhere.
#
# Within one analysis the counters come from the native side: a hook armed
# for the next call is called by the main thread's interrupt poller, at most
# every `interval` seconds, with the scan's and the searches' counts.

progress_state <- new.env(parent = emptyenv())
progress_state$interval <- 0.5    # seconds between two reports of an analysis
progress_state$show_after <- 1    # an analysis that ends sooner shows nothing
progress_state$log_every <- 30    # seconds between lines where none can be redrawn
progress_state$batch <- NULL      # the display of the batch that this process runs

progress_wanted <- function() {
  opt <- getOption("quarnel.progress")
  if (is.null(opt)) interactive() else isTRUE(opt)
}

# Evaluates `call` (a .Call of the analysis) with a progress hook armed for
# it when progress is wanted.
with_analysis_progress <- function(call) {
  display <- analysis_display()
  if (is.null(display)) return(call)
  .Call("quarnel_progress_hook", display$report, progress_state$interval, PACKAGE = "quarnel")
  on.exit({
    # the call takes the hook; this only matters if it never got that far
    .Call("quarnel_progress_hook", NULL, 0, PACKAGE = "quarnel")
    display$report(NULL)
  })
  call
}

# What the hook of one analysis reports to: the batch line of this process
# when a batch runs here (a forked worker of a batch shows nothing), or a
# line of its own, drawn once the analysis has run for show_after seconds.
# The hook gets NULL when the analysis is about to print: the line goes.
analysis_display <- function() {
  batch <- progress_state$batch
  if (!is.null(batch)) {
    if (batch$pid != Sys.getpid()) return(NULL)
    return(list(report = quietly(function(counts)
      batch$detail(if (is.null(counts)) NULL else analysis_brief(counts)))))
  }
  if (!progress_wanted()) return(NULL)
  start <- elapsed()
  line <- NULL
  searching <- list(cluster = -1, since = start)
  report <- function(counts) {
    if (is.null(counts)) {
      if (!is.null(line)) line$clear()
      return(invisible())
    }
    now <- elapsed()
    t <- now - start
    n <- as.list(counts)
    # the searches of one cluster take about the same time each: their
    # share done and the time since the cluster's first gives the rest
    if (n$clusters_found != searching$cluster)
      searching <<- list(cluster = n$clusters_found, since = now)
    if (t < progress_state$show_after) return(invisible())
    if (is.null(line)) line <<- progress_line()
    text <- sprintf("quarnel: %s | %s", analysis_text(counts), duration_text(t))
    left <- searches_left(n, now - searching$since)
    if (!is.na(left)) text <- sprintf("%s, about %s left in this cluster", text,
                                      duration_text(left))
    line$show(text)
  }
  list(report = quietly(report))
}

# A display that fails must not fail the analysis: its errors are dropped
# (an interrupt is no error and still stops the analysis).
quietly <- function(f) function(counts) tryCatch(f(counts), error = function(e) invisible())

# The counters of the native side as a person reads them.
analysis_text <- function(counts) {
  n <- as.list(counts)
  scan <- if (n$columns > 0) sprintf("scan %d%%", as.integer(100 * n$columns_done / n$columns))
          else "scan"
  if (n$clusters_found > n$clusters_done && n$sources > 0) {
    done <- min(n$sources_done, n$sources)
    sprintf("%s | cluster %s: %s of %s sources %s", scan, count_text(n$clusters_found),
            count_text(done), count_text(n$sources), bar_text(done / n$sources))
  } else {
    sprintf("%s | %s clusters done", scan, count_text(n$clusters_done))
  }
}

# The seconds the current cluster's searches still need, from the share
# done in `spent` seconds; NA while nothing is done to judge by.
searches_left <- function(n, spent) {
  if (!(n$clusters_found > n$clusters_done && n$sources > 0)) return(NA_real_)
  done <- min(n$sources_done, n$sources)
  if (done < 1 || done >= n$sources || spent <= 0) return(NA_real_)
  spent / done * (n$sources - done)
}

# The same in a few words, to follow the batch's own text on its line.
analysis_brief <- function(counts) {
  n <- as.list(counts)
  if (n$clusters_found > n$clusters_done && n$sources > 0)
    sprintf("cluster %s, %s/%s sources", count_text(n$clusters_found),
            count_text(min(n$sources_done, n$sources)), count_text(n$sources))
  else if (n$columns > 0) sprintf("scan %d%%", as.integer(100 * n$columns_done / n$columns))
  else "scan"
}

# The display of a batch of n files: files done, time taken, an estimate of
# the time left, and what the analysis of the current file reports.  While
# it is open, analyses in this process report to it.  tick() counts a file
# done, finish() counts every file done, done() closes the display.
files_progress <- function(n) {
  if (!progress_wanted() || n < 1L)
    return(list(tick = function(k = 1L) invisible(), finish = function() invisible(),
                done = function() invisible()))
  start <- elapsed()
  line <- progress_line()
  files_done <- 0L
  current <- NULL
  draw <- function(force = FALSE) {
    t <- elapsed() - start
    text <- sprintf("quarnel_files: %d of %d files %s | %s", files_done, n,
                    bar_text(files_done / n), duration_text(t))
    if (files_done > 0L && files_done < n)
      text <- sprintf("%s, about %s left", text, duration_text(t / files_done * (n - files_done)))
    if (!is.null(current) && files_done < n)
      text <- sprintf("%s | file %d: %s", text, files_done + 1L, current)
    line$show(text, force = force)
  }
  display <- new.env(parent = emptyenv())
  display$pid <- Sys.getpid()
  display$detail <- function(text) {
    if (identical(text, current)) return(invisible())
    current <<- text
    draw()
  }
  display$tick <- function(k = 1L) {
    if (files_done >= n) return(invisible())
    files_done <<- min(files_done + as.integer(k), n)
    current <<- NULL
    draw(force = files_done == n)
  }
  display$finish <- function() display$tick(n)
  display$done <- function() {
    line$clear()
    if (identical(progress_state$batch, display)) progress_state$batch <- NULL
  }
  progress_state$batch <- display
  draw(force = TRUE)
  display
}

# Counts one file done on the batch display of this process, if one is open:
# for batch loops that collect the files' results as they come.
progress_file_done <- function() {
  batch <- progress_state$batch
  if (!is.null(batch) && batch$pid == Sys.getpid()) batch$tick()
  invisible()
}

# One line on stderr.  show() redraws it in place where the console can,
# cut to the console's width, and elsewhere (a log file) writes it whole as
# a new line at most every log_every seconds (always when forced); clear()
# removes a redrawn line.
progress_line <- function() {
  dynamic <- stderr_is_dynamic()
  width <- max(20L, console_width() - 1L)
  line <- new.env(parent = emptyenv())
  line$shown <- FALSE
  line$last <- -Inf
  line$show <- function(text, force = FALSE) {
    now <- elapsed()
    if (dynamic) {
      cat("\r", formatC(substr(text, 1L, width), width = -width), sep = "", file = stderr())
    } else if (force || now - line$last >= progress_state$log_every) {
      cat(text, "\n", sep = "", file = stderr())
    } else {
      return(invisible())
    }
    line$last <- now
    line$shown <- TRUE
    invisible()
  }
  line$clear <- function() {
    if (dynamic && line$shown) cat("\r", strrep(" ", width), "\r", sep = "", file = stderr())
    line$shown <- FALSE
    invisible()
  }
  line
}

stderr_is_dynamic <- function() {
  if (requireNamespace("cli", quietly = TRUE)) return(isTRUE(cli::is_dynamic_tty(stderr())))
  nzchar(Sys.getenv("RSTUDIO")) || (isatty(stderr()) && !identical(Sys.getenv("TERM"), "dumb"))
}

console_width <- function() {
  if (requireNamespace("cli", quietly = TRUE)) return(as.integer(cli::console_width()))
  as.integer(getOption("width", 80L))
}

elapsed <- function() proc.time()[["elapsed"]]

bar_text <- function(fraction, width = 20L) {
  k <- as.integer(round(width * min(max(fraction, 0), 1)))
  paste0("[", strrep("=", k), strrep(" ", width - k), "]")
}

count_text <- function(x) format(x, big.mark = ",", scientific = FALSE, trim = TRUE)

duration_text <- function(seconds) {
  s <- as.integer(round(seconds))
  if (s < 60L) return(sprintf("%ds", s))
  if (s < 3600L) return(sprintf("%dm %02ds", s %/% 60L, s %% 60L))
  sprintf("%dh %02dm", s %/% 3600L, (s %% 3600L) %/% 60L)
}
