# The thread count: where its default comes from, how it is capped, and that
# the argument is checked.  (That every count gives the same result is
# tested with the pruned-versus-complete cases in test-pruning.R.)

# Runs expr with the environment variables set ("" unsets one) and the
# option quarnel.threads set, restoring both afterwards.
with_settings <- function(env, option, expr) {
  old_env <- Sys.getenv(names(env), unset = NA, names = TRUE)
  old_option <- options(quarnel.threads = option)
  on.exit({
    options(old_option)
    for (name in names(old_env)) {
      if (is.na(old_env[[name]])) Sys.unsetenv(name) else do.call(Sys.setenv, as.list(old_env[name]))
    }
  })
  for (name in names(env)) {
    if (nzchar(env[[name]])) do.call(Sys.setenv, as.list(env[name])) else Sys.unsetenv(name)
  }
  expr
}

test_that("the default thread count is the usable cores, capped by each setting", {
  usable <- quarnel:::usable_cores()
  expect_true(usable >= 1)
  clean <- c(OMP_THREAD_LIMIT = "", OMP_NUM_THREADS = "", QUARNEL_THREADS = "",
             `_R_CHECK_LIMIT_CORES_` = "", `_R_CHECK_PACKAGE_NAME_` = "")
  cases <- list(
    list(set = character(), option = NULL, want = usable),
    list(set = c(QUARNEL_THREADS = "1"), option = NULL, want = 1),
    list(set = c(OMP_THREAD_LIMIT = "1"), option = NULL, want = 1),
    list(set = c(OMP_NUM_THREADS = "1", QUARNEL_THREADS = "8"), option = NULL, want = 1),
    list(set = character(), option = 1, want = 1),
    list(set = c(QUARNEL_THREADS = "none"), option = "x", want = usable),
    list(set = c(`_R_CHECK_LIMIT_CORES_` = "TRUE"), option = NULL, want = min(usable, 2)),
    list(set = c(`_R_CHECK_LIMIT_CORES_` = "false"), option = NULL, want = usable),
    list(set = c(`_R_CHECK_PACKAGE_NAME_` = "quarnel"), option = NULL, want = min(usable, 2)))
  for (case in cases) {
    env <- clean
    env[names(case$set)] <- case$set
    got <- with_settings(env, case$option, quarnel_threads())
    expect_identical(got, as.integer(case$want),
                     label = paste(names(case$set), case$set, case$option, collapse = " "))
  }
})

test_that("verbose = TRUE reports every limit and names the one that gives the count", {
  clean <- c(OMP_THREAD_LIMIT = "", OMP_NUM_THREADS = "", QUARNEL_THREADS = "",
             `_R_CHECK_LIMIT_CORES_` = "", `_R_CHECK_PACKAGE_NAME_` = "")
  usable <- quarnel:::usable_cores()
  cases <- list(
    list(set = c(OMP_THREAD_LIMIT = "1"), option = NULL,
         by = "limited by the environment variable OMP_THREAD_LIMIT"),
    list(set = c(QUARNEL_THREADS = "1", OMP_NUM_THREADS = "1"), option = NULL,
         by = "limited by the environment variable OMP_NUM_THREADS"),
    list(set = character(), option = 1, by = "limited by the option quarnel.threads"),
    list(set = c(`_R_CHECK_LIMIT_CORES_` = "TRUE"), option = NULL,
         by = if (usable <= 2) "limited by the cores this process may use"
              else "limited by the R CMD check (_R_CHECK_LIMIT_CORES_ or _R_CHECK_PACKAGE_NAME_)"),
    list(set = character(), option = NULL, by = "limited by the cores this process may use"))
  for (case in cases) {
    env <- clean
    env[names(case$set)] <- case$set
    said <- NULL
    got <- with_settings(env, case$option, withCallingHandlers(
      quarnel_threads(verbose = TRUE),
      message = function(m) {
        said <<- c(said, conditionMessage(m))
        invokeRestart("muffleMessage")
      }))
    label <- paste(names(case$set), case$set, case$option, collapse = " ")
    expect_identical(got, with_settings(env, case$option, quarnel_threads()), label = label)
    lines <- strsplit(paste(said, collapse = ""), "\n", fixed = TRUE)[[1]]
    expect_length(lines, 7L)
    expect_match(lines[1], "^  cores this process may use: [0-9]+ \\(CPU affinity ", label = label)
    for (name in c("OMP_THREAD_LIMIT", "OMP_NUM_THREADS", "QUARNEL_THREADS"))
      expect_match(lines[grep(name, lines)[1]],
                   if (name %in% names(case$set)) paste0(name, ": 1$") else paste0(name, ": not set$"),
                   label = label)
    expect_identical(lines[7], sprintf("quarnel uses %d %s, %s", got,
                                       if (got == 1L) "thread" else "threads", case$by),
                     label = label)
  }
  expect_error(quarnel_threads(verbose = NA), "'verbose' must be TRUE or FALSE", fixed = TRUE)
})

test_that("an analysis's thread count holds for that call only", {
  set_threads <- function(n) .Call("quarnel_set_threads", as.integer(n), PACKAGE = "quarnel")
  before <- set_threads(1)
  on.exit(set_threads(before))
  m <- matrix(200, 6, 6)
  m[3, ] <- 40
  quarnel(m, threshold = 100, minSize = 0, quiet = TRUE, threads = 3)
  # a direct call now runs with the count set before, not with 3
  expect_identical(set_threads(1), 1L)
  # and so after a call that the analysis ends with an error (negative step weights)
  expect_error(quarnel(m, threshold = 100, alpha = -1, beta = 0, minSize = 0, quiet = TRUE,
                       threads = 3), class = "error")
  expect_identical(set_threads(1), 1L)
  expect_error(set_threads(0), "'threads' must be a single whole number of at least 1", fixed = TRUE)
})

test_that("CPU lists and quotas are read as the kernel writes them", {
  lists <- list(c("0-3,8-11", 8), c("0", 1), c(" 2,4-5\n", 3), c("", NA), c("0-", NA),
                c("3-1", NA), c("a", NA))
  for (row in lists)
    expect_identical(quarnel:::count_cpu_list(row[1]), as.numeric(row[2]), label = row[1])
  quotas <- list(c("200000", "100000", 2), c("150000", "100000", 2), c("max", "100000", NA),
                 c("-1", "100000", NA), c("50000", "100000", 1), c("1", "0", NA))
  for (row in quotas)
    expect_identical(quarnel:::quota_cores(row[1], row[2]), as.numeric(row[3]),
                     label = paste(row[1:2], collapse = " "))
})

test_that("the threads argument is a whole number of at least 1", {
  m <- matrix(c(10, 200, 10, 200), 2)
  for (bad in list(0, -1, 1.5, NA, "2", c(1, 2)))
    expect_error(quarnel(m, threshold = 100, minSize = 0, quiet = TRUE, threads = bad),
                 "'threads' must be a single whole number of at least 1", fixed = TRUE)
  expect_error(quarnel_files(character(), threads = 0),
               "'threads' must be a single whole number of at least 1", fixed = TRUE)
  expect_identical(unclass(quarnel(m, threshold = 100, minSize = 0, quiet = TRUE, threads = 3))$cracks,
                   unclass(quarnel(m, threshold = 100, minSize = 0, quiet = TRUE, threads = 1))$cracks)
  # a cluster large enough for threads: a count far above the cores is the
  # cores' count, not 2^31 - 1 search spaces (that ran out of memory)
  big <- matrix(200, 120, 120)
  big[10:110, c(30, 60)] <- 10
  big[60, 10:110] <- 10
  big[110, 30:60] <- 10
  one <- unclass(quarnel(big, threshold = 100, minSize = 0, quiet = TRUE, threads = 1))
  for (n in c(64, 2^31 - 1))
    expect_identical(unclass(quarnel(big, threshold = 100, minSize = 0, quiet = TRUE,
                                     threads = n))[1:3], one[1:3], label = format(n))
})
