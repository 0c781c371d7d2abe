# The worker threads: kept between calls, small clusters searched side by
# side one per thread, large ones with their sources shared out, every
# cluster handed over in scan order.  Whatever the count, the result holds
# the same bits and the warnings come in the same order.

pool_threads <- function(n) .Call("quarnel_set_threads", as.integer(n), PACKAGE = "quarnel")
pool_work_bound <- function(f) .Call("quarnel_search_work_bound", f, PACKAGE = "quarnel")

# Under R CMD check, or a memory checker, 2 threads; elsewhere 4 as well.
pool_counts <- function() if (quarnel:::under_check() || under_checker()) 2L else c(2L, 4L)

# Crack pixels of noisy dark grey on light noise, from a mask.
pool_case <- function(mask, seed) with_seed(seed, {
  img <- matrix(stats::runif(length(mask), 160, 255), nrow(mask))
  img[mask] <- stats::runif(sum(mask), 10, 95)
  list(image = img, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10)
})

# n bars of 3 x len pixels, 3 light pixels apart.
pool_bars <- function(n, len) {
  mask <- matrix(FALSE, 6 * n + 4, len + 10)
  for (b in seq_len(n)) mask[(6 * b - 2):(6 * b), 6:(len + 5)] <- TRUE
  mask
}

# A network of cell edges cut into tiles: clusters of many sizes, the
# smallest below the size that would use threads at all.
pool_tiles <- function(side, cells, tile, seed) with_seed(seed, {
  sx <- stats::runif(cells, 1, side)
  sy <- stats::runif(cells, 1, side)
  cell <- matrix(0L, side, side)
  best <- matrix(Inf, side, side)
  for (k in seq_len(cells)) {
    d <- outer((seq_len(side) - sx[k])^2, (seq_len(side) - sy[k])^2, `+`)
    cell[d < best] <- k
    best <- pmin(best, d)
  }
  mask <- matrix(FALSE, side, side)
  mask[-side, ] <- cell[-side, ] != cell[-1, ]
  mask[, -side] <- mask[, -side] | cell[, -side] != cell[, -1]
  cut <- seq_len(side) %% tile %in% c(0, 1)
  mask[cut, ] <- FALSE
  mask[, cut] <- FALSE
  mask
})

# One large cluster among small ones: searched by itself with its sources
# shared out, between clusters searched side by side.
pool_mixed <- function() {
  mask <- matrix(FALSE, 120, 90)
  mask[5:115, 40:45] <- TRUE                    # 666 pixels
  for (b in 0:9) mask[(10 * b + 8):(10 * b + 10), 5:30] <- TRUE  # 78 each
  for (b in 0:9) mask[(10 * b + 8):(10 * b + 10), 55:85] <- TRUE # 93 each
  mask
}

pool_cases <- function() list(
  bars = pool_case(pool_bars(24, 100), 1),
  tiles = pool_case(pool_tiles(150, 30, 50, 2), 2),
  mixed = pool_case(pool_mixed(), 3))

pool_run <- function(case) {
  warnings <- character(0)
  run <- withCallingHandlers(golden_run(case), warning = function(w) {
    warnings <<- c(warnings, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  c(run, list(warnings = warnings))
}

test_that("every thread count gives the same bits in scan order, also with falling costs", {
  old_threads <- pool_threads(1)
  old_bound <- pool_work_bound(NULL)
  on.exit({
    pool_threads(old_threads)
    pool_work_bound(old_bound)
  })
  cases <- pool_cases()
  for (bound in list(old_bound, 0)) {
    pool_work_bound(bound)
    for (name in names(cases)) {
      pool_threads(1)
      one <- pool_run(cases[[name]])
      expect_gt(length(one$result$crackclusters), 2)
      if (identical(bound, 0)) expect_length(one$warnings, length(one$result$crackclusters))
      for (n in pool_counts()) {
        pool_threads(n)
        expect_identical(pool_run(cases[[name]]), one,
                         label = sprintf("%s, %d threads, work bound %s", name, n, format(bound)))
      }
    }
  }
})

test_that("the clusters come out in scan order, the largest as well", {
  case <- pool_cases()$mixed
  got <- quarnel(case$image, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 10,
                 quiet = TRUE, threads = max(pool_counts()))
  # each crack's six numbers: length, size, start and end
  sizes <- as.integer(matrix(unclass(got)$cracks, 6)[2, ])
  expect_identical(sizes, c(666L, rep(c(78L, 93L), 10)))  # by columns, as the scan goes
})

test_that("a child made by fork starts its own workers and gives the parent's result", {
  skip_on_os("windows")
  skip_if(under_checker(), "forks are slow under the checkers")
  case <- pool_cases()$bars
  run <- function() unclass(quarnel(case$image, threshold = 100, alpha = 0.01, beta = 0.1,
                                    minSize = 10, quiet = TRUE, threads = 2))
  parent <- run()  # the parent's workers exist before the fork
  children <- parallel::mclapply(1:2, function(i) run(), mc.cores = 2)
  for (child in children) expect_identical(child, parent)
  expect_identical(run(), parent)
})
