# The pruned search must return exactly what the complete search returns:
# the same crack, path, clusters and console lines, bit for bit.  The
# complete search is forced through an internal switch.

set_pruning <- function(on) .Call("quarnel_search_pruning", on, PACKAGE = "quarnel")
searches <- function() .Call("quarnel_search_count", PACKAGE = "quarnel")

# Runs a case both ways; returns the two runs and the searches each ran.
both_ways <- function(case) {
  old <- set_pruning(TRUE)
  on.exit(set_pruning(old))
  pruned <- golden_run(case)
  pruned_searches <- searches()
  set_pruning(FALSE)
  complete <- golden_run(case)
  list(pruned = pruned, complete = complete, pruned_searches = pruned_searches,
       complete_searches = searches())
}

# Generated clusters of every kind the bound must survive: blobs and thin
# cracks of several sizes, noisy and constant grey, exact ties, zero
# weights (the bound proves nothing), costs near MAX, non-finite grey.
pruning_cases <- function() {
  p <- function(img, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10) {
    list(image = img, threshold = threshold, alpha = alpha, beta = beta, minSize = minSize)
  }
  cases <- lapply(golden_cases(), function(make) make())
  for (seed in 1:6) {
    size <- c(60, 150, 300, 500, 700, 900)[seed]
    cases[[paste0("blob_", seed)]] <- with_seed(100 + seed, {
      side <- ceiling(sqrt(size) * 2.2)
      p(paint(grow_blob(size, side, side), function(n) stats::runif(n, 10, 95)))
    })
    cases[[paste0("walk_", seed)]] <- with_seed(200 + seed, {
      p(paint(walk_crack(40 * seed, 90, 90), function(n) stats::runif(n, 10, 95)))
    })
    cases[[paste0("walk_ties_", seed)]] <- with_seed(300 + seed, {
      p(paint(walk_crack(30 * seed, 70, 70), function(n) sample(c(20, 40), n, replace = TRUE)),
        alpha = 0.5, beta = 0.25)
    })
    cases[[paste0("blob_constant_", seed)]] <- with_seed(400 + seed, {
      p(paint(grow_blob(size, 70, 70), function(n) rep(50, n)), alpha = 0, beta = 0)
    })
  }
  cases$blob_large <- with_seed(502, {
    p(paint(grow_blob(1600, 90, 90), function(n) stats::runif(n, 10, 95)))
  })
  cases$walk_long <- with_seed(503, {
    p(paint(walk_crack(500, 160, 160), function(n) stats::runif(n, 10, 95)))
  })
  # large enough for the pruned stage: zero weights (no bound), costs that
  # pass MAX (pairs out of reach), steps of NaN weight (no steps at all)
  cases$zero_weights_large <- with_seed(504, {
    p(paint(grow_blob(400, 40, 40), function(n) rep(1, n), light = function(n) rep(9, n)),
      threshold = 5, alpha = -0.5, beta = 0)
  })
  cases$costs_past_max <- with_seed(505, {
    p(paint(walk_crack(150, 60, 60), function(n) stats::runif(n, 9e5, 1e6),
            light = function(n) rep(5e6, n)), threshold = 4e6, alpha = 100, beta = 0.1)
  })
  cases$nan_steps_large <- with_seed(506, {
    m <- grow_blob(500, 40, 40)
    img <- paint(m, function(n) stats::runif(n, 20, 90))
    inner <- which(m)
    img[inner[seq(7, length(inner), by = 41)]] <- -Inf
    p(img)
  })
  cases$noisy_field <- with_seed(500, {
    p(matrix(stats::runif(90 * 70, 0, 255), 90, 70), threshold = 105, minSize = 30)
  })
  cases$two_grey_levels <- with_seed(501, {
    m <- grow_blob(400, 40, 40)
    p(paint(m, function(n) sample(c(10, 90), n, replace = TRUE, prob = c(0.8, 0.2))),
      alpha = 0.2, beta = 0.3)
  })
  cases
}

test_that("pruned and complete searches return identical results", {
  cases <- pruning_cases()
  skipped_somewhere <- FALSE
  for (name in names(cases)) {
    run <- both_ways(cases[[name]])
    expect_identical(run$pruned$lines, run$complete$lines, label = paste(name, "console"))
    expect_identical(run$pruned$result, run$complete$result, label = paste(name, "result"))
    expect_identical(run$complete_searches,
                     sum(lengths(run$complete$result$crackclusters)) / 2,
                     label = paste(name, "complete searches"))
    if (run$pruned_searches < run$complete_searches) skipped_somewhere <- TRUE
  }
  # the comparison means something only if the pruning did skip sources
  expect_true(skipped_somewhere)
})

test_that("the pruning switch is internal and changes no result", {
  old <- set_pruning(NULL)
  on.exit(set_pruning(old))
  expect_true(is.logical(old) && length(old) == 1)
  expect_identical(set_pruning(FALSE), old)
  expect_false(set_pruning(TRUE))
  expect_error(set_pruning("yes"), "'on' must be TRUE, FALSE or NULL", fixed = TRUE)
  case <- golden_cases()$thin_crack()
  expect_identical(both_ways(case)$pruned$result, readRDS(test_path("fixtures", "golden.rds"))$thin_crack$result)
})
