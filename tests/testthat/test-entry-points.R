# The .Call routines as any caller meets them: registered with their
# argument counts, and found by their plain names.

routines <- getDLLRegisteredRoutines("quarnel")$.Call
routine_counts <- stats::setNames(vapply(routines, `[[`, integer(1), "numParameters"),
                                  vapply(routines, `[[`, character(1), "name"))

# Every .Call(<literal name>, ...) in `exprs`: the name and the number of
# arguments it passes (PACKAGE not counted).  The calls inside
# expect_error() are left out: they pass a wrong count on purpose.
literal_calls <- function(exprs) {
  found <- list()
  walk <- function(e) {
    if (is.call(e) && identical(e[[1]], as.name("expect_error"))) return()
    if (is.call(e)) {
      if (identical(e[[1]], as.name(".Call")) && is.character(e[[2]])) {
        args <- as.list(e)[-(1:2)]
        given <- if (is.null(names(args))) length(args) else sum(names(args) != "PACKAGE")
        found[[length(found) + 1L]] <<- list(name = e[[2]], given = given)
      }
      for (part in as.list(e)[-1]) if (!missing(part)) walk(part)
    } else if (is.function(e)) {
      walk(body(e))
    }
  }
  for (e in exprs) walk(e)
  found
}

test_that("every routine is registered with the argument count its callers pass", {
  # the two routines whose argument lists are the package's fixed interface
  expect_identical(routine_counts[c("quarnel", "rbmp")], c(quarnel = 6L, rbmp = 5L))
  # every literal .Call in the package's R code and in these tests passes
  # the count that init.cpp registered from the routine's declaration
  ns <- asNamespace("quarnel")
  package <- Filter(is.function, mget(ls(ns, all.names = TRUE), envir = ns))
  files <- list.files(test_path(), pattern = "[.]R$", full.names = TRUE)
  tests <- unlist(lapply(files, function(f) as.list(parse(f, keep.source = FALSE))),
                  recursive = FALSE)
  calls <- literal_calls(c(package, tests))
  names <- vapply(calls, `[[`, "", "name")
  given <- vapply(calls, `[[`, 0L, "given")
  expect_identical(setdiff(names, names(routine_counts)), character())
  ok <- given == routine_counts[names]
  expect_true(all(ok), label = paste(unique(names[!ok]), collapse = ", "))
  # a routine without such a caller here (the bench's alone) with its count
  expect_identical(routine_counts[setdiff(names(routine_counts), names)],
                   c(quarnel_search_work_peak = 0L))
})

test_that("every routine that the package's R code calls is registered", {
  ns <- asNamespace("quarnel")
  code <- unlist(lapply(ls(ns, all.names = TRUE), function(name) {
    f <- get(name, envir = ns)
    if (is.function(f)) deparse(f) else character()
  }))
  called <- unique(regmatches(code, regexpr('(?<=\\.Call\\(")[A-Za-z_0-9]+', code, perl = TRUE)))
  expect_true(all(c("quarnel", "rbmp", "quarnel_measure_widths", "quarnel_progress_hook") %in% called))
  expect_identical(setdiff(called, names(routine_counts)), character())
})

test_that("a call with the wrong number of arguments gets R's error, not a crash", {
  # the first row is the call that used to read six arguments from two
  expect_error(.Call("quarnel", 1, 1, PACKAGE = "quarnel"),
               "Incorrect number of arguments (2), expecting 6 for 'quarnel'", fixed = TRUE)
  expect_error(.Call("rbmp", "x.bmp", PACKAGE = "quarnel"),
               "Incorrect number of arguments (1), expecting 5 for 'rbmp'", fixed = TRUE)
  # every registered routine, with fewer and with more arguments than it takes
  for (name in names(routine_counts)) {
    n <- routine_counts[[name]]
    for (given in setdiff(c(0L, 1L, n - 1L, n + 1L), c(n, -1L))) {
      expect_error(do.call(".Call", c(list(name), as.list(seq_len(given)), PACKAGE = "quarnel")),
                   sprintf("Incorrect number of arguments (%d), expecting %d for '%s'",
                           given, n, name), fixed = TRUE)
    }
  }
})

test_that("the entry points are still found and called by their plain names", {
  for (name in c("quarnel", "rbmp")) {
    info <- getNativeSymbolInfo(name)
    expect_identical(info$name, name)
    expect_identical(info$dll[["name"]], "quarnel")
    expect_true(info$dll[["dynamicLookup"]])
    expect_true(is.loaded(name))
  }
  lines <- utils::capture.output(
    r <- .Call(getNativeSymbolInfo("quarnel"), rep(100, 9), 3, 150, 0.5, 0.25, 0))
  expect_identical(lines, c("max. crack length: 2.828427", "1 cracks found"))
  expect_identical(r$cracks, c(2.8284270763397217, 9, 1, 1, 3, 3))
})

test_that("the internal entry points refuse bad arguments before any work", {
  time_searches <- function(image = c(100, 100), W = 2, threshold = 150, alpha = 0.5,
                            beta = 0.25, cluster = c(1L, 1L, 2L, 1L), sources = 1:2,
                            floor = FALSE)
    .Call("quarnel_time_searches", image, W, threshold, alpha, beta, cluster, sources, floor,
          PACKAGE = "quarnel")
  gewicht <- function(a = 100, b = 100, f = 1, alpha = 0.5, beta = 0.25)
    .Call("quarnel_gewicht", a, b, f, alpha, beta, PACKAGE = "quarnel")
  hook <- function(f, interval = 0.5)
    .Call("quarnel_progress_hook", f, interval, PACKAGE = "quarnel")
  widths <- function(path, cluster)
    .Call("quarnel_widths", list(path), list(cluster), PACKAGE = "quarnel")
  cases <- list(
    # a negative step weight: the searches would never end (this one ran away to 2.7 GB)
    list(quote(time_searches(alpha = -1, beta = 0)), "negative weight"),
    list(quote(time_searches(image = 1:2)), "'image' must be a double vector, not of type 'integer'"),
    list(quote(time_searches(W = 0)), "'W' must be a single whole number of at least 1"),
    list(quote(time_searches(threshold = "150")), "'threshold' must be a single number"),
    list(quote(time_searches(alpha = c(1, 2))), "'alpha' must be a single number"),
    list(quote(time_searches(beta = NULL)), "'beta' must be a single number"),
    list(quote(time_searches(cluster = integer())), "'cluster' must be a non-empty integer vector of x, y pairs"),
    list(quote(time_searches(cluster = c(1L, 1L, 2L))), "'cluster' must be a non-empty integer vector"),
    list(quote(time_searches(cluster = c(1, 1))), "'cluster' must be a non-empty integer vector"),
    list(quote(time_searches(cluster = c(1L, 1L, 1L, 1L))), "'cluster' must hold each pixel once"),
    list(quote(time_searches(image = c(100, 200))), "'cluster' must hold crack pixels of the image"),
    list(quote(time_searches(cluster = c(1L, 1L, 3L, 1L))), "'cluster' must hold crack pixels of the image"),
    list(quote(time_searches(sources = 0:1)), "'sources' must index 1 to 2"),
    list(quote(time_searches(sources = c(1L, 3L))), "'sources' must index 1 to 2"),
    list(quote(time_searches(sources = NA_integer_)), "'sources' must index 1 to 2"),
    list(quote(time_searches(sources = c(1, 2))), "'sources' must be an integer vector"),
    list(quote(time_searches(floor = NA)), "'floor' must be TRUE or FALSE"),
    list(quote(time_searches(floor = "yes")), "'floor' must be TRUE or FALSE"),
    list(quote(gewicht(a = "100")), "'a' must be a single number"),
    list(quote(gewicht(f = numeric())), "'f' must be a single number"),
    list(quote(gewicht(alpha = list(1))), "'alpha' must be a single number"),
    # two pixels far apart: the distance transform would size a box of 14 GB
    list(quote(widths(c(1L, 1L), c(1L, 1L, 60000L, 60000L))), "crack 1: the pixels span more rows or columns than they number"),
    list(quote(widths(c(1L, 1L, 60000L, 1L), c(1L, 1L, 60000L, 1L))), "the pixels span more rows or columns"),
    list(quote(hook("print")), "'f' must be a function or NULL"),
    list(quote(hook(print, -1)), "'interval' must be a number of seconds, at least 0"),
    list(quote(hook(print, NA)), "'interval' must be a number of seconds, at least 0"),
    list(quote(hook(print, Inf)), "'interval' must be a number of seconds, at least 0"),
    list(quote(hook(print, 1e300)), "'interval' must be a number of seconds, at least 0 and at most 1e6"),
    list(quote(.Call("quarnel_poll_probe", NULL, "main", PACKAGE = "quarnel")), "'f' must be a function"),
    list(quote(.Call("quarnel_poll_probe", print, "elsewhere", PACKAGE = "quarnel")), "'where' must be \"main\", \"worker\" or \"print\""),
    list(quote(.Call("quarnel_poll_probe", print, NA_character_, PACKAGE = "quarnel")), "'where' must be")
  )
  for (case in cases)
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, info = deparse(case[[1]]))
  # what the checks let through still runs: NA and NaN are numbers here
  expect_identical(time_searches()[2], 2)
  expect_identical(time_searches(sources = 2L, floor = TRUE)[2] > 0, TRUE)
  expect_identical(gewicht(alpha = NA), NA_real_)
  expect_identical(widths(c(1L, 1L), c(1L, 1L, 2L, 2L))[[1]], 1)
  expect_null(hook(NULL))
  # a closing square far wider than the grid is the grid-wide one, without
  # padding its lines to the square's width
  closing <- function(k) .Call("quarnel_closing", c(5, 1, 7, 3, 2, 9), 2L, k, PACKAGE = "quarnel")
  expect_identical(closing(2147483647L), closing(7L))
  expect_identical(closing(7L), rep(9, 6))
})
