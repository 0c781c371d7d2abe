test_that("the batch table equals the files analysed one by one, on two workers too", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- unname(batch_fixtures(dir))
  files <- rep(paths, 2)
  want <- sequential_table(files, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0)
  expect_identical(unique(want$file), paths[c(1, 3)])  # the empty picture adds no rows

  one <- quarnel_files(files, 100, 0.01, 0.1, 0)
  expect_identical(names(one), c("file", "crack", "length", "length_px", "size", "start_x",
                                 "start_y", "end_x", "end_y", "mean_width", "mean_width_px",
                                 "median_width", "median_width_px", "max_width",
                                 "max_width_px"))
  expect_identical(cracks_only(one), want)
  expect_identical(attr(one, "failed"), character())

  # one row per input, in input order: the picture without cracks has its 0
  report <- attr(one, "files")
  expect_identical(names(report), c("file", "status", "threshold", "cracks", "total_length",
                                    "largest_cluster", "seconds"))
  expect_identical(report$file, files)
  expect_identical(report$status, rep("ok", 6))
  expect_identical(report$threshold, rep(100, 6))
  expect_identical(report$cracks, rep(c(2L, 0L, 2L), 2))
  each <- sequential_table(paths, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0)
  expect_identical(report$total_length,
                   rep(vapply(paths, function(f) sum(each$length[each$file == f]), 0,
                              USE.NAMES = FALSE), 2))
  expect_identical(report$largest_cluster, rep(c(10L, 0L, 5L), 2))
  expect_true(all(report$seconds >= 0))

  expect_silent(two <- quarnel_files(files, 100, 0.01, 0.1, 0, cores = 2))
  expect_identical(cracks_only(two), cracks_only(one))
  expect_identical(untimed(two), untimed(one))

  # socket workers load the package themselves
  cl <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  on_cl <- quarnel_files(files, 100, 0.01, 0.1, 0, cl = cl)
  expect_identical(cracks_only(on_cl), cracks_only(one))
  expect_identical(untimed(on_cl), untimed(one))
})

test_that("each file gets its own automatic threshold by default", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- unname(batch_fixtures(dir))
  tab <- quarnel_files(paths)
  auto <- vapply(paths, function(p) quarnel:::auto_threshold(read_bmp(p))$threshold, 0,
                 USE.NAMES = FALSE)
  expect_identical(attr(tab, "files")$threshold, auto)
  expect_identical(cracks_only(tab), sequential_table(paths))
})

test_that("a pixel size in millimetres and the bridge switch reach each file's detector", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  # a dark line across grain, cut twice by grain barely darker than the surface
  g <- with_seed(1L, matrix(120L + as.integer(round(stats::rnorm(80 * 150, 0, 4))), 80, 150))
  g[50:51, 10:140] <- 60L
  for (gap in list(40:49, 90:99)) g[50:51, gap] <- 114L + as.integer(round(stats::rnorm(20, 0, 4)))
  path <- file.path(dir, "gapped.bmp")
  write_grey_bmp(path, g)
  lengths_of <- function(...) as.data.frame(iface_quiet(quarnel(path, ...)))$length
  cases <- list(list(pixel_size = 0.05), list(pixel_size = 0.5), list(bridge = FALSE))
  for (args in cases) {
    tab <- do.call(quarnel_files, c(list(path), args))
    expect_identical(tab$length_px, do.call(lengths_of, args), label = names(args))
    expect_false(identical(tab$length_px, lengths_of()), label = names(args))
  }
  # in another unit the detector keeps its own sizes
  expect_identical(quarnel_files(path, pixel_size = 0.05, unit = "in")$length_px, lengths_of())
})

test_that("a pixel size adds the length and the widths in its unit", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- unname(batch_fixtures(dir))
  plain <- quarnel_files(paths, 100, minSize = 0)
  scaled <- quarnel_files(paths, 100, minSize = 0, pixel_size = 0.25)
  expect_identical(names(scaled), names(plain))
  expect_identical(attr(plain, "unit"), "px")
  expect_identical(attr(scaled, "unit"), "mm")
  expect_identical(cracks_only(scaled),
                   sequential_table(paths, 100, minSize = 0, pixel_size = 0.25))
  expect_identical(scaled[grep("_px$", names(scaled))], plain[grep("_px$", names(plain))],
                   ignore_attr = c("unit", "pixel_size"))
  widths <- do.call(rbind, lapply(paths[c(1, 3)], function(p)
    crack_widths(iface_quiet(quarnel(p, 100, minSize = 0)), pixel_size = 0.25)))
  for (col in c("length", "mean_width", "median_width", "max_width"))
    expect_identical(scaled[[col]], widths[[col]], label = col)
  expect_identical(quarnel_files(paths, 100, minSize = 0, pixel_size = 0.25, unit = "cm")$length,
                   scaled$length)
  expect_identical(attr(quarnel_files(paths[1], 100, pixel_size = 1, unit = "cm"), "unit"), "cm")
  expect_identical(untimed(scaled), untimed(plain))
  # no cracks: the same columns
  none <- quarnel_files(paths[2], 100, pixel_size = 2)
  expect_identical(names(none), names(scaled))
  expect_identical(nrow(none), 0L)
  expect_error(rbind_batches(plain, scaled), "all have been made with a 'pixel_size', or all without")
  expect_identical(attr(rbind_batches(scaled, none), "unit"), "mm")
  expect_identical(nrow(rbind_batches(scaled, none)), nrow(scaled))
})

test_that("unreadable files add no rows, are named, and the batch goes on", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  good <- batch_fixtures(dir)
  missing_file <- file.path(dir, "missing.bmp")
  deep <- file.path(dir, "short.bmp")  # its last row cut off
  write_grey_bmp(deep, matrix(0L, 3, 3))
  writeBin(readBin(deep, "raw", 1000)[1:(54 + 2 * 12)], deep)
  text <- file.path(dir, "notes.bmp")
  writeLines("these are notes, not a picture", text)
  black <- file.path(dir, "black.bmp")  # a real 1 x 1 image: read as such, not as a failure
  write_grey_bmp(black, matrix(0L, 1, 1))

  files <- c(good[["across"]], missing_file, deep, good[["corner"]], text, black)
  expect_warning(
    tab <- quarnel_files(files, 100, 0.01, 0.1, 0, cores = 2),
    "3 of 6 files could not be analysed")
  expect_identical(attr(tab, "failed"), c(missing_file, deep, text))
  ok <- c(good[["across"]], good[["corner"]], black)
  want <- sequential_table(ok, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0)
  expect_identical(cracks_only(tab), want)
  expect_identical(cracks_only(tab[tab$file == black, 2:9]),
                   data.frame(crack = 1L, length = 0, length_px = 0, size = 1L, start_x = 1L,
                              start_y = 1L, end_x = 1L, end_y = 1L, row.names = nrow(tab)))
  report <- attr(tab, "files")
  expect_identical(report$file, unname(files))
  bad <- report$file %in% c(missing_file, deep, text)
  expect_identical(report$status[!bad], rep("ok", 3))
  for (f in c(missing_file, deep, text))
    expect_match(report$status[report$file == f], f, fixed = TRUE)
  expect_true(all(is.na(report[bad, c("threshold", "cracks", "total_length", "largest_cluster")])))
  expect_identical(report$cracks[!bad], c(2L, 2L, 1L))

  msg <- tryCatch(quarnel_files(files, 100, 0.01, 0.1, 0), warning = conditionMessage)
  for (f in c(missing_file, deep, text)) expect_match(msg, f, fixed = TRUE)
  expect_no_match(msg, black, fixed = TRUE)
})

test_that("an analysis that fails on one file is reported like an unreadable file", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  # with alpha = -0.006 a step between two crack pixels costs less than 0
  # when their grey values add up to more than 166: so in `dark`, not in `light`
  dark <- file.path(dir, "dark.bmp")
  light <- file.path(dir, "light.bmp")
  g <- matrix(200L, 2, 3)
  g[2, ] <- c(95L, 96L, 97L)
  write_grey_bmp(dark, g)
  g[2, ] <- 30L
  write_grey_bmp(light, g)
  expect_warning(tab <- quarnel_files(c(dark, light), 100, -0.006, 0, 0),
                 "negative weight")
  expect_identical(attr(tab, "failed"), dark)
  expect_identical(unique(tab$file), light)
  report <- attr(tab, "files")
  expect_match(report$status[1], "analysis of '.*dark.bmp' failed: .*negative weight")
  # what was known before the failure is reported: the threshold and the clusters
  expect_identical(report$threshold, c(100, 100))
  expect_identical(report$largest_cluster, c(3L, 3L))
  expect_identical(report$cracks, c(NA, 1L))

  # a cluster above max_cluster fails its file before any search, with its size
  paths <- batch_fixtures(dir)
  expect_warning(tab <- quarnel_files(paths, 100, 0.01, 0.1, 0, max_cluster = 6),
                 "1 of 3 files could not be analysed")
  report <- attr(tab, "files")
  expect_identical(attr(tab, "failed"), paths[["across"]])
  expect_match(report$status[1], "a cluster of 10 crack pixels is larger than max_cluster = 6",
               fixed = TRUE)
  expect_identical(report$largest_cluster, c(10L, 0L, 5L))
  expect_identical(report$threshold, c(100, 100, 100))
  expect_identical(report$status[2:3], c("ok", "ok"))
})

# The live processes whose parent is this R process, as far as /proc tells.
live_children <- function() {
  stats <- Sys.glob("/proc/[0-9]*/stat")
  fields <- lapply(stats, function(f) tryCatch({
    line <- readLines(f, warn = FALSE)
    strsplit(sub("^.*\\) ", "", line), " ")[[1]][1:2]  # state, parent id
  }, error = function(e) c("X", "0"), warning = function(w) c("X", "0")))
  alive <- vapply(fields, function(x) x[2] == as.character(Sys.getpid()) && x[1] != "Z",
                  logical(1))
  sum(alive)
}

test_that("a time limit ends the batch at once, and the batch's own workers with it", {
  skip_on_os("windows")
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  # every pixel dark, no two alike: one search over all of it takes a minute
  set.seed(20)
  slow <- file.path(dir, sprintf("slow%d.bmp", 1:4))
  for (p in slow) write_grey_bmp(p, matrix(as.integer(stats::runif(150 * 150, 0, 100)), 150))
  before <- live_children()
  for (cores in c(1L, 2L)) {
    started <- proc.time()[["elapsed"]]
    err <- tryCatch({
      setTimeLimit(elapsed = 1, transient = TRUE)
      quarnel_files(slow, 150, 0.5, 0.25, 0, cores = cores)
    }, error = function(e) e, finally = setTimeLimit())
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), "time limit", info = paste(cores, "cores"))
    expect_lt(proc.time()[["elapsed"]] - started, 15)
    expect_identical(live_children(), before, info = cores)
  }
})

test_that("a cluster the caller owns is left running, and the error says so", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- unname(batch_fixtures(dir))
  cl <- parallel::makePSOCKcluster(1)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  # a condition in the worker that is no file's own: the worker's reader is broken
  parallel::clusterEvalQ(cl, {
    ns <- asNamespace("quarnel")
    unlockBinding("read_image", ns)
    assign("read_image", function(file, ...) stop("the worker broke"), envir = ns)
  })
  err <- expect_error(quarnel_files(paths, 100, cl = cl), "the worker broke")
  expect_match(conditionMessage(err), sprintf("a worker of 'cl' failed on '%s'", paths[1]),
               fixed = TRUE)
  expect_match(conditionMessage(err), "3 of 3 files not done", fixed = TRUE)
  # the cluster is still the caller's, and still answers
  expect_identical(parallel::clusterEvalQ(cl, 1 + 1), list(2))
})

# Workers whose reader first sleeps, so that a file takes `seconds`.
slow_workers <- function(cl, seconds) {
  parallel::clusterCall(cl, function(seconds) {
    ns <- asNamespace("quarnel")
    read <- get("read_image", envir = ns)
    unlockBinding("read_image", ns)
    assign("read_image", function(file, ...) {
      Sys.sleep(seconds)
      read(file, ...)
    }, envir = ns)
    NULL
  }, seconds)
}

test_that("on the caller's cluster a time limit sends no more files and names those not done", {
  skip_on_os("windows")
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  one <- batch_fixtures(dir)[["across"]]
  paths <- file.path(dir, sprintf("f%d.bmp", 1:6))
  file.copy(rep(one, 6), paths)
  limited <- function(cl) {
    tryCatch({
      setTimeLimit(elapsed = 0.3, transient = TRUE)
      quarnel_files(paths, 100, cl = cl)
    }, error = function(e) conditionMessage(e), finally = setTimeLimit())
  }
  clusters <- list(socket = function() parallel::makePSOCKcluster(2),
                   forked = function() parallel::makeForkCluster(2))
  for (kind in names(clusters)) {
    cl <- clusters[[kind]]()
    slow_workers(cl, 0.6)
    started <- proc.time()[["elapsed"]]
    said <- limited(cl)
    # the two files running were waited for; the other four never went out
    expect_lt(proc.time()[["elapsed"]] - started, 3)
    expect_match(said, "time limit", info = kind)
    expect_match(said, sprintf("4 of 6 files not done: %s",
                               paste(sprintf("'%s'", paths[3:6]), collapse = ", ")),
                 fixed = TRUE, info = kind)
    expect_false(grepl("unread results", said), info = kind)
    # nothing is left unread: the cluster answers its next call
    expect_identical(parallel::clusterEvalQ(cl, 1 + 1), list(2, 2), info = kind)
    # an interrupt ends the batch the same way
    if (kind == "socket" && !identical(Sys.getenv("QUARNEL_CHECKER"), "valgrind")) {
      me <- Sys.getpid()
      signal <- parallel::mcparallel({
        Sys.sleep(0.3)
        tools::pskill(me, tools::SIGINT)
      })
      said <- tryCatch(quarnel_files(paths, 100, cl = cl), error = function(e) conditionMessage(e),
                       interrupt = function(i) "an interrupt the batch let through")
      parallel::mccollect(signal)
      expect_match(said, "the batch was interrupted; 4 of 6 files not done", fixed = TRUE)
      expect_identical(parallel::clusterEvalQ(cl, 1 + 1), list(2, 2))
    }
    parallel::stopCluster(cl)
  }
  # a file that outlasts the wait is left running, and the caller told
  skip_if(under_checker(), "waits 5 s")
  cl <- parallel::makePSOCKcluster(1)
  pid <- parallel::clusterCall(cl, Sys.getpid)[[1]]
  on.exit({
    tools::pskill(pid, tools::SIGKILL)
    try(parallel::stopCluster(cl), silent = TRUE)
  }, add = TRUE)
  slow_workers(cl, 30)
  said <- limited(cl)
  expect_match(said, "6 of 6 files not done", fixed = TRUE)
  expect_match(said, paste("'cl' holds unread results of 1 files still running and must be",
                           "stopped with parallel::stopCluster(cl)"), fixed = TRUE)
})

test_that("rbind_batches binds the tables of several batches, attributes and all", {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  paths <- unname(batch_fixtures(dir))
  missing_file <- file.path(dir, "missing.bmp")
  all <- suppressWarnings(quarnel_files(c(paths, missing_file), 100))
  first <- quarnel_files(paths[1:2], 100)
  second <- suppressWarnings(quarnel_files(c(paths[3], missing_file), 100))
  bound <- rbind_batches(first, second)
  expect_identical(cracks_only(bound), cracks_only(all))
  expect_identical(attr(bound, "failed"), missing_file)
  expect_identical(untimed(bound), untimed(all))
  expect_identical(rbind_batches(list(first, second)), bound)
  expect_identical(untimed(rbind_batches()), untimed(quarnel_files(character())))
  for (bad in list(quote(rbind_batches(first, data.frame(a = 1))),
                   quote(rbind_batches(first, cracks_only(second))))) {
    expect_error(eval(bad), "argument 2 must be a table returned by quarnel_files()",
                 fixed = TRUE)
  }
})

test_that("batch arguments are checked before any file is read", {
  bad <- list(
    list(quote(quarnel_files(1:3, 100, 0, 0, 0)), "'files' must be a character vector"),
    list(quote(quarnel_files(c("a.bmp", NA), 100, 0, 0, 0)), "'files' must be a character vector"),
    list(quote(quarnel_files(c("a.bmp", ""), 100, 0, 0, 0)), "'files' must be a character vector"),
    list(quote(quarnel_files(c("a.bmp", "b.bmp", ""), 100, 0, 0, 0, cores = 2)),
         "'files' must be a character vector"),
    list(quote(quarnel_files("a.bmp", "100", 0, 0, 0)), "'threshold' must be a single number or \"auto\""),
    list(quote(quarnel_files("a.bmp", 100, 0, 0, 0.5)), "'minSize' must be a single whole number"),
    list(quote(quarnel_files("a.bmp", 100, max_cluster = -1)), "'max_cluster' must be a single number of at least 0"),
    list(quote(quarnel_files("a.bmp", 100, pixel_size = 0)), "'pixel_size' must be NULL or a single positive finite number"),
    list(quote(quarnel_files("a.bmp", 100, pixel_size = c(1, 2))), "'pixel_size' must be NULL or a single positive finite number"),
    list(quote(quarnel_files("a.bmp", 100, 0, 0, 0, cores = 0)), "'cores' must be a single whole number of at least 1"),
    list(quote(quarnel_files("a.bmp", 100, 0, 0, 0, cl = 2)), "'cl' must be NULL or a cluster")
  )
  for (case in bad) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
  }
  empty <- quarnel_files(character(), 100, 0, 0, 0)
  expect_identical(nrow(empty), 0L)
  expect_identical(vapply(empty, typeof, ""),
                   c(file = "character", crack = "integer", length = "double",
                     length_px = "double", size = "integer", start_x = "integer",
                     start_y = "integer", end_x = "integer", end_y = "integer",
                     mean_width = "double", mean_width_px = "double", median_width = "double",
                     median_width_px = "double", max_width = "double", max_width_px = "double"))
  expect_identical(vapply(attr(empty, "files"), typeof, ""),
                   c(file = "character", status = "character", threshold = "double",
                     cracks = "integer", total_length = "double", largest_cluster = "integer",
                     seconds = "double"))
})
