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

# A disc (ratio 0) or an annulus (inner radius ratio times the outer one)
# of about n pixels.
round_mask <- function(n, ratio) {
  r <- sqrt(n / (pi * (1 - ratio^2)))
  side <- 2 * ceiling(r) + 6
  at <- (seq_len(side) - (side + 1) / 2)^2
  d <- sqrt(outer(at, at, `+`))
  d < r & d >= ratio * r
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
  # round shapes on which nearly every source ends a path about as long as
  # the crack: only the bounds of the sources searched so far skip any
  cases$noisy_disc <- with_seed(507, {
    p(paint(round_mask(3000, 0), function(n) stats::runif(n, 10, 95)), beta = 0.3)
  })
  cases$annulus <- with_seed(508, {
    p(paint(round_mask(3000, 0.6), function(n) stats::runif(n, 10, 95)))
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

# Clusters cut, or nearly cut, into parts that no search crosses: a line of
# pixels whose steps never relax (weights NaN or infinite, costs beyond MAX)
# or weigh nothing.  The rows of `breakers` say how such a line is made.
breakers <- list(
  minus_inf = list(grey = -Inf),
  nan_grey = list(grey = NaN),  # no crack pixel: the cut makes clusters
  float_minus_inf = list(grey = -1e39),
  log_of_zero = list(grey = 0, log = TRUE, threshold = 3),
  weight_overflow = list(grey = 3e38, threshold = 3.3e38, light = 3.4e38, alpha = 2, beta = 0),
  near_float_max = list(grey = 1e38, threshold = 1.5e38, light = 3e38, alpha = 1, beta = 0),
  zero_weight = list(grey = -1, alpha = 0.5, beta = 0)
)

split_case <- function(seed, kind) {
  b <- breakers[[kind]]
  with_seed(seed, {
    size <- sample(c(300, 450, 700), 1)
    shape <- if (seed %% 2 == 0) grow_blob(size, 50, 50) else walk_crack(size %/% 4, 60, 60)
    img <- paint(shape, function(n) stats::runif(n, 20, 90),
                 light = function(n) rep(if (is.null(b$light)) 200 else b$light, n))
    if (isTRUE(b$log)) img <- exp(img / 50)  # a positive image, dark stays dark
    inside <- which(shape, arr.ind = TRUE)
    # the first cut lies next to the fill's seed (the scan's first pixel),
    # so the first source's part is a small one
    for (cut in seq_len(sample(1:3, 1))) {
      at <- inside[sample.int(nrow(inside), 1), ]
      dir <- if (cut == 1) "near_seed" else sample(c("row", "col", "diag", "anti"), 1)
      k <- -60:60
      xy <- switch(dir,
        near_seed = cbind(min(inside[, 1]) + sample(1:3, 1), seq_len(ncol(img))),
        row = cbind(at[1] + k, at[2]), col = cbind(at[1], at[2] + k),
        diag = cbind(at[1] + k, at[2] + k), anti = cbind(at[1] + k, at[2] - k))
      xy <- xy[xy[, 1] >= 1 & xy[, 1] <= nrow(img) & xy[, 2] >= 1 & xy[, 2] <= ncol(img), ,
               drop = FALSE]
      xy <- xy[shape[xy], , drop = FALSE]
      if (nrow(xy) > 2 && stats::runif(1) < 0.4) xy <- xy[-sample.int(nrow(xy), 1), , drop = FALSE]
      img[xy] <- b$grey
    }
    if (isTRUE(b$log)) img <- log(img)
    list(image = img, threshold = if (is.null(b$threshold)) 100 else b$threshold,
         alpha = if (is.null(b$alpha)) 0.01 else b$alpha,
         beta = if (is.null(b$beta)) 0.1 else b$beta, minSize = 10)
  })
}

split_cases <- function() {
  seeds <- if (large_tests()) 1:12 else 1:2
  cases <- list()
  for (kind in names(breakers))
    for (seed in seeds) cases[[paste0("split_", kind, "_", seed)]] <- split_case(seed, kind)
  # the shapes that found the fault: a strip and a line cut by one column
  # or one pixel whose steps never relax
  strip <- matrix(50, 16, 17)
  strip[, 2] <- -Inf
  line <- function(grey, at = 3, base = 0) {
    m <- matrix(base, 256, 1)
    m[at] <- grey
    m
  }
  q <- function(img, threshold = 150, alpha = 0, beta = 0)
    list(image = img, threshold = threshold, alpha = alpha, beta = beta, minSize = 0)
  cases$strip_cut_by_minus_inf <- q(strip, alpha = 0.5, beta = 0.25)
  cases$line_cut_by_minus_inf <- q(line(-Inf))
  cases$line_cut_by_float_minus_inf <- q(line(-1e39))
  cases$line_cut_by_log_of_zero <- q(log(line(0, base = 1)))
  cases$line_cut_by_weight_overflow <- q(line(3e38), threshold = 3.4e38, alpha = 2)
  cases$line_cut_twice <- q(line(-Inf, at = c(40, 200)))
  cases
}

test_that("pruned and complete searches return identical results", {
  cases <- c(pruning_cases(), split_cases())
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

test_that("on round shapes the sources searched so far rule out others", {
  # the pivots' bounds alone search every source of these (and the pivots
  # twice), so fewer searches than sources shows the searched sources' bounds
  cases <- pruning_cases()[c("noisy_disc", "annulus")]
  for (name in names(cases)) {
    run <- both_ways(cases[[name]])
    expect_identical(run$pruned$result, run$complete$result, label = name)
    expect_lt(run$pruned_searches, 0.95 * run$complete_searches, label = paste(name, "searches"))
  }
})

test_that("on a thin ring the pivots stop after the first 16, and nothing changes", {
  # every source of a thin ring ends a path nearly as long as the crack, so
  # the first pivots' bounds skip none of the sample: only those 16 pivots
  # are searched twice, and the rest completely
  rings <- list(noisy = function(n) stats::runif(n, 10, 95), even = function(n) rep(50, n))
  for (name in names(rings)) {
    case <- with_seed(61, {
      mask <- round_mask(1100, 0.95)
      list(image = paint(mask, rings[[name]]), threshold = 100, alpha = 0.01, beta = 0.1,
           minSize = 10)
    })
    run <- both_ways(case)
    expect_identical(run$pruned$result, run$complete$result, label = name)
    expect_identical(run$pruned$lines, run$complete$lines, label = name)
    expect_lte(run$pruned_searches, run$complete_searches + 16, label = paste(name, "searches"))
  }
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

set_work_bound <- function(factor) .Call("quarnel_search_work_bound", factor, PACKAGE = "quarnel")

# Runs a case, collecting its warnings instead of raising them.
run_warned <- function(case) {
  warnings <- character(0)
  run <- withCallingHandlers(golden_run(case), warning = function(w) {
    warnings <<- c(warnings, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  c(run, list(warnings = warnings))
}

# Strips of constant, or nearly constant, grey at costs far above 2048,
# where float's spacing exceeds twice the relaxation tolerance: entries of
# equal cost multiply along every route, and a search pops hundreds of times
# the entries it pops on the same cluster with every grey value 0.
strip <- function(len, width, ulps = 0, seed = 1) with_seed(seed, {
  m <- matrix(6.708 + sample(0:ulps, len * width, TRUE) * 2^-21, len, width)
  rbind(99, cbind(99, m, 99), 99)
})
strip_case <- function(img) list(image = img, threshold = 14.416, alpha = 5.0787, beta = 0, minSize = 0)
# A ring of 16-bit grey: 260 pixels, costs above 2048 on its long paths.
ring_case <- function(side = 48, outer = 22.6, inner = 20.6, grey = 27907, threshold = 30000) {
  at <- seq_len(side) - (side + 1) / 2
  d <- sqrt(outer(at^2, at^2, "+"))
  img <- matrix(Inf, side, side)
  img[d < outer & d >= inner] <- grey
  list(image = img, threshold = threshold, alpha = 0.01, beta = 0.1, minSize = 0)
}

# The stage read literally on the single cluster of a case's result: its
# crack row (length, pixels, start, end) and its path as the result gives
# them, and the literal searches' pops.
literal_crack <- function(case, run) {
  xy <- run$result$crackclusters[[1]]
  lit <- .Call("quarnel_literal_stage", as.double(case$image), nrow(case$image), case$threshold,
               case$alpha, case$beta, as.integer(xy), PACKAGE = "quarnel")
  m <- matrix(xy, 2)
  list(cracks = c(as.double(lit$length), length(xy) / 2, m[, lit$start], m[, lit$end]),
       path = as.integer(m[, lit$path]), pops = lit$pops, normal = lit$normal_pops)
}

expect_literal_bits <- function(case, lit, label) {
  run <- run_warned(case)
  expect_identical(run$warnings, character(0), label = label)
  expect_identical(as.double(run$result$cracks), lit$cracks, label = label)
  expect_identical(as.integer(run$result$crackpaths[[1]]), lit$path, label = label)
}

test_that("searches far past the quick bound give the literal search's bits below the work bound", {
  old <- set_pruning(TRUE)
  on.exit(set_pruning(old))
  # rings of 16-bit grey whose literal searches pop 15 to 230 times their
  # normal work (the first two past 64 entries per step, the quick bound)
  cases <- list(ring_36 = ring_case(side = 36, outer = 16.6, inner = 14.6),
                ring_40 = ring_case(side = 40, outer = 18.6, inner = 16.6),
                ring_44 = ring_case(side = 44, outer = 20.4, inner = 18.4))
  if (!under_checker())
    cases <- c(cases, list(ring_48 = ring_case(),
                           ring_52 = ring_case(side = 52, outer = 24.6, inner = 22.6)))
  for (name in names(cases)) {
    run <- run_warned(cases[[name]])
    expect_length(run$result$crackclusters, 1)
    lit <- literal_crack(cases[[name]], run)
    expect_gt(lit$pops, 10 * lit$normal)
    expect_lt(lit$pops, 1000 * lit$normal)
    expect_literal_bits(cases[[name]], lit, paste(name, "pruned"))
    set_pruning(FALSE)
    expect_literal_bits(cases[[name]], lit, paste(name, "complete"))
    set_pruning(TRUE)
  }
  # the clusters of 256 pixels and more run on threads: any count gives the bits
  if (!under_checker()) {
    threads <- .Call("quarnel_set_threads", 4L, PACKAGE = "quarnel")
    on.exit(.Call("quarnel_set_threads", as.integer(threads), PACKAGE = "quarnel"), add = TRUE)
    for (name in c("ring_48", "ring_52")) {
      run <- run_warned(cases[[name]])
      expect_literal_bits(cases[[name]], literal_crack(cases[[name]], run), paste(name, "4 threads"))
    }
  }
})

test_that("the long strips give the literal search's bits", {
  skip_if_not(large_tests(), "QUARNEL_LARGE_TESTS is not true")
  old <- set_pruning(TRUE)
  on.exit(set_pruning(old))
  # the crack runs corner to corner: width - 1 diagonal steps, the rest
  # axis, each length step rounded to float; the literal search of the
  # first pops 929 times its normal work (bench/literal.R)
  runs <- list(constant_3_wide = run_warned(strip_case(strip(600, 3))),
               ulps_apart_4_wide = run_warned(strip_case(strip(300, 4, ulps = 2))))
  expect_identical(runs$constant_3_wide$result$cracks[1:2], c(599.82843017578125, 1800))
  expect_identical(runs$ulps_apart_4_wide$result$cracks[1:2], c(300.24264526367188, 1200))
  for (name in names(runs)) expect_identical(runs[[name]]$warnings, character(0), label = name)
})

test_that("a cluster past its work bound is searched with falling float costs, and says so", {
  old <- set_pruning(TRUE)
  # twice the normal work: these rings pass it, and the quick bound first
  old_bound <- set_work_bound(2)
  on.exit({
    set_pruning(old)
    set_work_bound(old_bound)
  })
  cases <- list(ring_48 = ring_case(), ring_52 = ring_case(side = 52, outer = 24.6, inner = 22.6))
  for (name in names(cases)) {
    pixels <- sum(cases[[name]]$image < 30000)
    pruned <- run_warned(cases[[name]])
    set_pruning(FALSE)
    complete <- run_warned(cases[[name]])
    set_pruning(TRUE)
    expect_identical(pruned, complete, label = name)
    expect_identical(pruned$warnings, sprintf(paste0(
      "cluster 1 (%d pixels): its crack and path may differ in the last digits from an ",
      "exhaustive search. Its path costs rise above 2048, where float32 cannot hold the search's ",
      "0.0001 tolerance, and equal-cost paths multiplied past the work bound, so every step had to ",
      "lower the stored cost. Scale the grey values down (16-bit values by 1/257, say) or use a ",
      "smaller alpha."), pixels), label = name)
    expect_identical(pruned$result$cracks[2], as.double(pixels), label = name)
  }
})

test_that("below costs of 2048 falling float costs change nothing", {
  # a work bound of 0 sends every cluster to the recomputation
  old <- set_work_bound(0)
  on.exit(set_work_bound(old))
  cases <- pruning_cases()
  for (name in names(cases)) {
    strict <- run_warned(cases[[name]])
    set_work_bound(old)
    plain <- run_warned(cases[[name]])
    set_work_bound(0)
    expect_identical(strict[c("result", "lines")], plain[c("result", "lines")], label = name)
    expect_length(plain$warnings, 0)
    expect_length(strict$warnings, length(plain$result$crackclusters))
  }
  expect_error(set_work_bound(-1), "'factor' must be a number from 0 to 1e6 or NULL", fixed = TRUE)
})

set_threads <- function(n) .Call("quarnel_set_threads", as.integer(n), PACKAGE = "quarnel")

# Under R CMD check the suite may use 2 cores; elsewhere 4 threads are
# compared as well.  Under a memory checker 2 threads already run the
# threaded code, and 4 would only repeat it at thirty times the cost.
# QUARNEL_TEST_THREADS (e.g. "1,2,4") overrides the counts, for a check
# run that may use more cores.
thread_counts <- function() {
  given <- Sys.getenv("QUARNEL_TEST_THREADS")
  if (nzchar(given)) return(as.integer(strsplit(given, ",", fixed = TRUE)[[1]]))
  if (quarnel:::under_check() || under_checker()) c(1L, 2L) else c(1L, 2L, 4L)
}

test_that("every thread count gives the same result, pruned or complete", {
  old_threads <- set_threads(1)
  old_pruning <- set_pruning(TRUE)
  on.exit({
    set_threads(old_threads)
    set_pruning(old_pruning)
  })
  cases <- c(pruning_cases(), split_cases())
  counts <- thread_counts()
  for (pruning in c(TRUE, FALSE)) {
    set_pruning(pruning)
    for (name in names(cases)) {
      set_threads(1)
      one <- run_warned(cases[[name]])
      for (n in setdiff(counts, 1L)) {
        set_threads(n)
        expect_identical(run_warned(cases[[name]]), one,
                         label = sprintf("%s, %d threads, pruning %s", name, n, pruning))
      }
    }
  }
})
