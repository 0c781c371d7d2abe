# Runs the testthat suite against the package installed in the library given
# as the first argument; exits with an error when a test fails.  A third
# argument "k/n" runs the k-th of n shards: the test files dealt out by size,
# largest first, each to the shard with the least so far, so that n checker
# processes can share the machine's cores.
args <- commandArgs(TRUE)
.libPaths(c(args[1], .libPaths()))
# R processes that the tests start (workers, fresh sessions) load this build too
Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))

shard_filter <- function(dir, shard) {
  k <- as.integer(sub("/.*", "", shard))
  n <- as.integer(sub(".*/", "", shard))
  files <- list.files(dir, "^test-.*\\.R$")
  files <- files[order(-file.size(file.path(dir, files)), files)]
  load <- numeric(n)
  mine <- character()
  for (f in files) {
    s <- which.min(load)
    load[s] <- load[s] + file.size(file.path(dir, f))
    if (s == k) mine <- c(mine, sub("^test-(.*)\\.R$", "\\1", f))
  }
  paste0("^(", paste(gsub(".", "\\.", mine, fixed = TRUE), collapse = "|"), ")$")
}
filter <- if (length(args) >= 3) shard_filter(args[2], args[3])
testthat::test_dir(args[2], package = "quarnel", load_package = "installed",
                   filter = filter,
                   reporter = testthat::SummaryReporter$new(show_praise = FALSE),
                   stop_on_failure = TRUE)
