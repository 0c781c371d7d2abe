# Thin crack networks with grain attached, the shape of cracks in photos:
# the pruned searches must give what the complete searches give, bit for
# bit, on one thread and on several.

set_pruning <- function(on) .Call("quarnel_search_pruning", on, PACKAGE = "quarnel")
set_threads <- function(n) .Call("quarnel_set_threads", as.integer(n), PACKAGE = "quarnel")
searches <- function() .Call("quarnel_search_count", PACKAGE = "quarnel")

# A network of `arms` random walks, 1 to 3 pixels wide, each starting on the
# ones before, with specks of grain (2 x 2 squares) stuck to them.
network_mask <- function(side, arms, steps, grain) {
  mask <- walk_crack(steps, side, side, widths = 1:3)
  for (a in seq_len(arms - 1)) {
    on <- which(mask, arr.ind = TRUE)
    at <- on[sample.int(nrow(on), 1), ]
    mask <- mask | walk_crack(steps %/% 2, side, side, at[1], at[2], widths = 1:2)
  }
  on <- which(mask, arr.ind = TRUE)
  for (g in seq_len(grain)) {
    at <- on[sample.int(nrow(on), 1), ] + sample(c(-2, 2), 2, replace = TRUE)
    xs <- pmin(pmax(at[1] + 0:1, 1), side)
    ys <- pmin(pmax(at[2] + 0:1, 1), side)
    mask[xs, ys] <- TRUE
  }
  mask
}

network_cases <- function() {
  p <- function(img, alpha = 0.01, beta = 0.1)
    list(image = img, threshold = 100, alpha = alpha, beta = beta, minSize = 10)
  list(
    # dark grain and a noisy crack: the grain's pixels dead ends off the crack
    network_grain = with_seed(2201, {
      p(paint(network_mask(90, 4, 160, 40), function(n) stats::runif(n, 5, 95)))
    }),
    # a near tree of long thin arms, grey values clustered at two levels
    network_two_levels = with_seed(2202, {
      p(paint(network_mask(110, 5, 200, 15),
              function(n) sample(c(15, 60), n, replace = TRUE, prob = c(0.7, 0.3))))
    }),
    # one long costly path: its costs pass 2048, where float's spacing
    # exceeds the relaxation tolerance
    long_costly_path = with_seed(2203, {
      p(paint(walk_crack(420, 110, 110, widths = 1:2), function(n) stats::runif(n, 60, 95)),
        alpha = 0.5, beta = 0.3)
    })
  )
}

test_that("on crack networks the pruned searches give the complete searches' result", {
  old <- set_pruning(TRUE)
  on.exit(set_pruning(old))
  before <- set_threads(1)
  on.exit(set_threads(before), add = TRUE)
  cases <- network_cases()
  for (name in names(cases)) {
    case <- cases[[name]]
    set_pruning(TRUE)
    pruned <- golden_run(case)
    pruned_searches <- searches()
    set_pruning(FALSE)
    complete <- golden_run(case)
    n <- sum(lengths(complete$result$crackclusters)) / 2
    expect_gt(max(lengths(complete$result$crackclusters)) / 2, 256, label = name)
    expect_identical(pruned$result, complete$result, label = name)
    expect_identical(pruned$lines, complete$lines, label = name)
    expect_identical(searches(), n, label = paste(name, "complete searches"))
    expect_lt(pruned_searches, n, label = paste(name, "pruned searches"))
  }
  # the long path's costs do pass 2048
  long <- cases$long_costly_path
  crack <- golden_run(long)$result$cracks
  expect_gt(crack[[1]][[1]] * (1 + long$alpha * 120), 2048)
})

test_that("on crack networks every thread count gives identical bits", {
  old <- set_pruning(TRUE)
  on.exit(set_pruning(old))
  before <- set_threads(1)
  on.exit(set_threads(before), add = TRUE)
  # more threads outside R CMD check, whose machines may have two cores
  counts <- if (nzchar(Sys.getenv("_R_CHECK_PACKAGE_NAME_"))) c(1, 2) else c(1, 2, 4)
  for (case in network_cases()) {
    runs <- lapply(counts, function(k) {
      set_threads(k)
      golden_run(case)
    })
    for (run in runs[-1]) expect_identical(run, runs[[1]])
  }
})
