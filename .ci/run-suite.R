# Runs the testthat suite against the package installed in the library given
# as the first argument; exits with an error when a test fails.
args <- commandArgs(TRUE)
.libPaths(c(args[1], .libPaths()))
# R processes that the tests start (workers, fresh sessions) load this build too
Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
testthat::test_dir(args[2], package = "quarnel", load_package = "installed",
                   reporter = testthat::SummaryReporter$new(show_praise = FALSE),
                   stop_on_failure = TRUE)
