# Progress: a hook armed for one analysis call is called by the main
# thread's poller with the counters, never from another thread, and changes
# neither the result nor the console lines nor how the call can be stopped.

arm_hook <- function(f, interval = 0) .Call("quarnel_progress_hook", f, interval, PACKAGE = "quarnel")
analysis_call <- function(image, W) native_quarnel(image, W, 150, 0.5, 0.25, 0)

# One dark cluster of 3600 pixels: enough searches for a few polls.
dark_square <- rep(50, 60 * 60)

# A hook that keeps what it is given; NULL (the display's close) is kept as
# "close" and also written to stdout, so its place among the console lines
# can be seen.
recorder <- function() {
  calls <- list()
  list(
    hook = function(counts) {
      if (is.null(counts)) cat("<close>\n")
      calls[[length(calls) + 1L]] <<- if (is.null(counts)) "close" else counts
    },
    calls = function() calls)
}

# Runs expr with the R side's progress settings changed, restoring them.
# an elapsed or remaining time as the progress lines write it: 42s, 1m 05s, 2h 03m
duration <- "([0-9]+h [0-9]{2}m|[0-9]+m [0-9]{2}s|[0-9]+s)"

with_progress_settings <- function(option, expr, show_after = 0, interval = 0, log_every = 0) {
  state <- quarnel:::progress_state
  old <- mget(c("show_after", "interval", "log_every"), envir = state)
  old_option <- options(quarnel.progress = option, width = 150, cli.width = 150)
  on.exit({
    list2env(old, envir = state)
    options(old_option)
  })
  list2env(list(show_after = show_after, interval = interval, log_every = log_every), envir = state)
  expr
}

test_that("an armed hook gets the counters of that one call and closes before the console line", {
  plain <- utils::capture.output(expected <- analysis_call(dark_square, 60))
  r <- recorder()
  arm_hook(r$hook)
  lines <- utils::capture.output(result <- analysis_call(dark_square, 60))
  expect_identical(result, expected)
  expect_identical(lines, c("<close>", plain))

  calls <- r$calls()
  counts <- calls[-length(calls)]
  expect_identical(calls[[length(calls)]], "close")
  expect_gt(length(counts), 0)
  for (k in counts) {
    expect_named(k, c("columns_done", "columns", "clusters_done", "clusters_found",
                      "sources_done", "sources"))
    # a report during the scan, before the cluster is found, or during its searches
    scanning <- c(columns = 60, clusters_done = 0, clusters_found = 0, sources = 0)
    searching <- c(columns = 60, clusters_done = 0, clusters_found = 1, sources = 3600)
    got <- k[c("columns", "clusters_done", "clusters_found", "sources")]
    expect_true(identical(got, scanning) || identical(got, searching), info = deparse(got))
    expect_true(k[["sources_done"]] >= 0 && k[["sources_done"]] <= 3600)
  }
  done <- vapply(counts, `[[`, numeric(1), "sources_done")
  expect_false(is.unsorted(done))

  # the hook was for that call only
  utils::capture.output(analysis_call(dark_square, 60))
  expect_length(r$calls(), length(calls))
})

test_that("the hook never fires from a thread other than the phase's own", {
  r <- recorder()
  .Call("quarnel_poll_probe", r$hook, "worker", PACKAGE = "quarnel")
  expect_length(r$calls(), 0)
  .Call("quarnel_poll_probe", r$hook, "main", PACKAGE = "quarnel")
  expect_length(r$calls(), 1)
  expect_named(r$calls()[[1]])
  # a worker that tries to reach R gets an error, handed back as R's error
  expect_error(.Call("quarnel_poll_probe", r$hook, "print", PACKAGE = "quarnel"),
               "R called from a worker thread", fixed = TRUE)
  expect_length(r$calls(), 1)
})

test_that("a time limit and an interrupt still stop an analysis whose hook is on", {
  set.seed(20)
  long <- stats::runif(300 * 300, 0, 100)
  calls <- 0
  # the hook itself runs another entry point: the outer call must keep its
  # own way of being stopped when the inner one has ended
  nested <- function(counts) {
    calls <<- calls + 1
    suppressWarnings(rbmp(tempfile(fileext = ".bmp")))
  }
  arm_hook(nested, 0.05)
  started <- proc.time()[["elapsed"]]
  err <- tryCatch({
    setTimeLimit(elapsed = 1, transient = TRUE)
    analysis_call(long, 300)
  }, error = function(e) e, finally = setTimeLimit())
  expect_identical(conditionMessage(err), "reached elapsed time limit")
  expect_lt(proc.time()[["elapsed"]] - started, 30)
  expect_gt(calls, 0)

  skip_on_os("windows")
  # the interrupt is sent once the hook has run, however slowly the scan
  # before it goes (under valgrind it can take over a second)
  calls <- 0
  interrupting <- function(counts) {
    if (calls == 0)
      system(sprintf("(sleep 0.5; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
    nested(counts)
  }
  arm_hook(interrupting, 0.05)
  caught <- tryCatch({
    setTimeLimit(elapsed = 60, transient = TRUE)
    analysis_call(long, 300)
  }, interrupt = function(c) c, error = function(e) e, finally = setTimeLimit())
  expect_s3_class(caught, "interrupt")
  expect_gt(calls, 0)
})

test_that("a hook that starts another analysis is refused and ends the running one", {
  plain <- utils::capture.output(expected <- analysis_call(dark_square, 60))
  arm_hook(function(counts) if (!is.null(counts)) analysis_call(c(100, 100), 2))
  expect_error(utils::capture.output(analysis_call(dark_square, 60)),
               "an analysis cannot start while another one runs", fixed = TRUE)
  # nothing of either call is left behind
  expect_identical(utils::capture.output(again <- analysis_call(dark_square, 60)), plain)
  expect_identical(again, expected)
})

test_that("quarnel() shows progress on stderr only when asked or interactive", {
  image <- matrix(dark_square, 60)
  run <- function(option) {
    message_lines <- utils::capture.output(type = "message",
      out <- utils::capture.output(
        r <- with_progress_settings(option,
          quarnel(image, threshold = 150, alpha = 0.5, beta = 0.25, minSize = 0))))
    list(out = out, err = message_lines, cracks = r$cracks)
  }
  shown <- run(TRUE)
  silent <- run(FALSE)
  unset <- run(NULL)  # the tests run non-interactively
  expect_match(shown$err, "^quarnel: scan [0-9]+% \\| cluster 1: [0-9,]+ of 3,600 sources \\[[= ]{20}\\] \\| [0-9]+s$", all = FALSE)
  expect_match(shown$err, paste0("^quarnel: scan [0-9]+% \\| ([0-9,]+ clusters done|cluster 1: ",
                                 "[0-9,]+ of 3,600 sources \\[[= ]{20}\\]) \\| ", duration,
                                 "(, about ", duration, " left in this cluster)?$"))
  expect_identical(silent$err, character())
  expect_identical(unset$err, character())
  expect_identical(shown$out, silent$out)
  expect_identical(shown$out, c("max. crack length: 83.438644", "1 cracks found"))
  expect_identical(shown$cracks, silent$cracks)

  # a forked worker of a batch inherits the batch's display, but not its
  # process: it shows nothing
  state <- quarnel:::progress_state
  state$batch <- list(pid = -1L)
  on.exit(state$batch <- NULL)
  expect_identical(run(TRUE)$err, character())
})

test_that("a batch shows the files done with the time left", {
  dir <- tempfile("progress")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- file.path(dir, c("a.bmp", "b.bmp", "c.bmp"))
  for (p in paths) write_grey_bmp(p, matrix(c(rep(200L, 20), rep(30L, 5)), 5))
  run <- function(option, cores = 1L)
    utils::capture.output(type = "message",
      t <- with_progress_settings(option,
        quarnel_files(paths, threshold = 150, alpha = 0.5, beta = 0.25, minSize = 0,
                      cores = cores)))
  # one after the other, and on forked workers whose results come as they are done
  for (cores in if (.Platform$OS.type == "windows") 1L else 1:2) {
    lines <- run(TRUE, cores)
    expect_match(lines[1], paste0("^quarnel_files: 0 of 3 files \\[ {20}\\] \\| ", duration, "$"))
    expect_match(lines[2], paste0("^quarnel_files: 1 of 3 files \\[=======             \\] \\| ",
                                  duration, ", about ", duration, " left$"))
    expect_match(lines[3], paste0("^quarnel_files: 2 of 3 files \\[=============       \\] \\| ",
                                  duration, ", about ", duration, " left$"))
    # a slow checker may take a second over the three files
    expect_match(lines[length(lines)], paste0("^quarnel_files: 3 of 3 files \\[={20}\\] \\| ", duration, "$"))
    expect_identical(sum(grepl("3 of 3 files", lines)), 1L)
  }
  expect_identical(run(FALSE), character())
  expect_identical(run(NULL), character())
  expect_null(quarnel:::progress_state$batch)

  # an analysis in the batch's own process reports to the batch's line
  lines <- utils::capture.output(type = "message", with_progress_settings(TRUE, {
    display <- quarnel:::files_progress(2L)
    utils::capture.output(quarnel(matrix(dark_square, 60), threshold = 150, alpha = 0.5,
                                  beta = 0.25, minSize = 0))
    display$tick()
    display$done()
  }))
  # a slow machine may report the scan before the searches; every report of
  # the running file says where it is, and the searches are reported
  running <- grep("| file 1: ", lines, fixed = TRUE, value = TRUE)
  prefix <- paste0("^quarnel_files: 0 of 2 files \\[ {20}\\] \\| ", duration, " \\| file 1: ")
  expect_match(running, paste0(prefix, "(scan [0-9]+%|cluster 1, [0-9,]+/3,600 sources)$"))
  expect_true(any(grepl(paste0(prefix, "cluster 1, [0-9,]+/3,600 sources$"), running)))
  expect_match(lines[length(lines)], "^quarnel_files: 1 of 2 files .* left$")
  expect_null(quarnel:::progress_state$batch)
})

test_that("a log gets whole lines, and the searches' share gives the time left", {
  line <- with_progress_settings(TRUE, {
    options(width = 40, cli.width = 40)
    quarnel:::progress_line()
  })
  long <- paste(rep("word", 30), collapse = " ")
  err <- tempfile()
  on.exit(unlink(err))
  con <- file(err, "w")
  sink(con, type = "message")
  line$show(long, force = TRUE)
  sink(type = "message")
  close(con)
  expect_identical(readLines(err), long)  # a file is no terminal: nothing cut

  at <- function(done, sources = 100, found = 1, finished = 0)
    list(clusters_found = found, clusters_done = finished, sources = sources,
         sources_done = done)
  cases <- list(list(at(0), 5, NA_real_), list(at(25), 10, 30), list(at(50, 200), 4, 12),
                list(at(10, found = 2, finished = 2), 3, NA_real_), list(at(100), 3, NA_real_))
  for (case in cases)
    expect_equal(quarnel:::searches_left(case[[1]], case[[2]]), case[[3]])
})
