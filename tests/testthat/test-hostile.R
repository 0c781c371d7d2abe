# Hostile input to the analysis: every call either refuses with a clear R
# error or returns a defined result.  None may crash, hang or leave anything
# behind.  The reader's hostile files are in the table of test-rbmp.R.

# Runs expr and returns its value (or its error) with the warnings it raised.
outcome <- function(expr) {
  warnings <- character()
  value <- withCallingHandlers(
    tryCatch(expr, error = function(e) e),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  list(value = value, warnings = warnings)
}

quiet_quarnel <- function(image, W, threshold = 150, alpha = 0.5, beta = 0.25, minSize = 0) {
  result <- NULL
  lines <- utils::capture.output(
    result <- outcome(native_quarnel(image, W, threshold, alpha, beta, minSize)))
  c(result, list(lines = lines))
}

empty_result <- list(crackpaths = list(), cracks = numeric(0), crackclusters = list())

# ---- the analysis -------------------------------------------------------

# A 3 x 3 image with one bright pixel; with the defaults its eight dark
# pixels form one cluster whose crack runs 3.414214 from (3, 1) to (1, 3).
img9 <- c(100, 120, 90, 110, 200, 80, 100, 100, 130)
crack9 <- c(3.4142136573791504, 8, 3, 1, 1, 3)

with_value <- function(x, i, v) {
  x[i] <- v
  x
}

test_that("arguments the analysis cannot take are refused before anything is allocated", {
  cases <- list(
    list(image = 1:9, W = 3, error = "'image' must be a double vector, not of type 'integer'"),
    list(image = rep(TRUE, 9), W = 3, error = "'image' must be a double vector, not of type 'logical'"),
    list(image = as.character(img9), W = 3, error = "'image' must be a double vector, not of type 'character'"),
    list(image = NULL, W = 3, error = "'image' must be a double vector, not of type 'NULL'"),
    list(image = as.list(img9), W = 3, error = "'image' must be a double vector, not of type 'list'"),
    list(image = img9, W = 0, error = "'W' must be a single whole number of at least 1"),
    list(image = img9, W = -1, error = "'W' must be a single whole number of at least 1"),
    list(image = img9, W = NA, error = "'W' must be a single whole number of at least 1"),
    list(image = img9, W = NaN, error = "'W' must be a single whole number of at least 1"),
    list(image = img9, W = NULL, error = "'W' must be a single whole number of at least 1"),
    list(image = img9, W = -2^31 + 1, error = "'W' must be a single whole number of at least 1")
  )
  for (case in cases) {
    run <- quiet_quarnel(case$image, case$W)
    expect_s3_class(run$value, "error")
    expect_identical(conditionMessage(run$value), case$error)
    expect_identical(run$lines, character(0))
  }
  # R's own conversion warns first where the number has no integer value
  for (W in list(Inf, -Inf, 1e10)) {
    run <- quiet_quarnel(img9, W)
    expect_identical(conditionMessage(run$value), "'W' must be a single whole number of at least 1")
    expect_identical(run$warnings, "NAs introduced by coercion to integer range")
  }
})

# quarnel()'s own refusals of the same arguments are in test-interface.R.
test_that("what passes quarnel()'s R checks meets the native ones", {
  # a negative weight
  expect_error(quarnel(img9, threshold = 150, alpha = -1, beta = 0.25, minSize = 0, W = 3,
                       quiet = TRUE), "negative weight", fixed = TRUE)
  # a huge W with a small image, an empty call natively, leaves values unread
  expect_error(quarnel(img9, threshold = 150, alpha = 0.5, beta = 0.25, minSize = 0,
                       W = 2^31 - 1, quiet = TRUE), "'W' must divide the length of 'image'",
               fixed = TRUE)
})

test_that("steps of negative weight are refused with a clear error", {
  cases <- list(
    list(image = img9, alpha = -1, beta = 0.25),
    list(image = img9, alpha = -Inf, beta = 0.25),
    list(image = img9, alpha = 0.5, beta = -Inf),
    # negative grey values: 1 + 0.25 * (-3 - 3) < 0
    list(image = c(-3, -3, rep(200, 7)), alpha = 0.25, beta = 0)
  )
  for (case in cases) {
    run <- quiet_quarnel(case$image, 3, alpha = case$alpha, beta = case$beta)
    expect_s3_class(run$value, "error")
    expect_match(conditionMessage(run$value), "negative weight", fixed = TRUE)
    expect_match(conditionMessage(run$value), "weights of at least 0", fixed = TRUE)
    expect_identical(run$lines, character(0))
  }
  # weights that stay at or above zero are served, zero included
  run <- quiet_quarnel(c(-1, -1, rep(200, 7)), 3, alpha = 0.25, beta = 0)
  expect_identical(run$value$cracks, c(1, 2, 1, 1, 2, 1))
  run <- quiet_quarnel(c(-2, -2, rep(200, 7)), 3, alpha = 0.25, beta = 0)
  expect_identical(run$value$cracks, c(1, 2, 1, 1, 2, 1))
})

# The outcome of every non-finite parameter and grey value.  A NaN weight
# never passes the relaxation test, so such a step is never taken: the
# search ends with the start pixel alone.  An infinite weight is no better
# than the unreached cost and is not taken either.
test_that("NaN and infinite parameters and grey values neither hang nor crash", {
  lone <- c(0, 8, 1, 1, 1, 1)     # the crack of a search that takes no step
  cases <- list(
    list(what = "threshold NaN", args = list(threshold = NaN), cracks = numeric(0)),
    list(what = "threshold NA", args = list(threshold = NA), cracks = numeric(0)),
    list(what = "threshold -Inf", args = list(threshold = -Inf), cracks = numeric(0)),
    list(what = "threshold Inf", args = list(threshold = Inf),
         cracks = c(3.4142136573791504, 9, 3, 1, 1, 3)),
    list(what = "threshold 1e39 (float Inf)", args = list(threshold = 1e39),
         cracks = c(3.4142136573791504, 9, 3, 1, 1, 3)),
    list(what = "alpha NaN", args = list(alpha = NaN), cracks = lone),
    list(what = "alpha NA", args = list(alpha = NA), cracks = lone),
    list(what = "alpha Inf", args = list(alpha = Inf), cracks = lone),
    list(what = "alpha 1e39 (float Inf)", args = list(alpha = 1e39), cracks = lone),
    list(what = "beta NaN", args = list(beta = NaN), cracks = lone),
    list(what = "beta Inf", args = list(beta = Inf), cracks = lone),
    list(what = "minSize NA", args = list(minSize = NA), cracks = numeric(0)),
    list(what = "minSize NaN", args = list(minSize = NaN), cracks = numeric(0)),
    list(what = "minSize Inf", args = list(minSize = Inf), cracks = numeric(0),
         warnings = "NAs introduced by coercion to integer range"),
    # a NaN or +Inf pixel is no crack pixel; the other eight are served
    list(what = "grey NaN", args = list(image = with_value(img9, 5, NaN)), cracks = crack9),
    list(what = "grey NA", args = list(image = with_value(img9, 5, NA)), cracks = crack9),
    list(what = "grey Inf", args = list(image = with_value(img9, 5, Inf)), cracks = crack9),
    # a -Inf pixel is a crack pixel whose steps weigh NaN (-Inf + Inf)
    list(what = "grey -Inf", args = list(image = with_value(img9, 5, -Inf)),
         cracks = c(3.4142136573791504, 9, 3, 1, 1, 3)),
    list(what = "grey -Inf, alpha 0", args = list(image = with_value(img9, 5, -Inf), alpha = 0),
         cracks = c(4.4142136573791504, 9, 1, 1, 3, 2)),
    list(what = "all grey -Inf, alpha and beta 0",
         args = list(image = rep(-Inf, 9), alpha = 0, beta = 0), cracks = c(0, 9, 1, 1, 1, 1)),
    list(what = "grey 1e39 (float Inf)", args = list(image = with_value(img9, 1, 1e39)),
         cracks = c(3.4142136573791504, 7, 3, 1, 1, 3))
  )
  for (case in cases) {
    args <- utils::modifyList(list(image = img9, W = 3), case$args)
    run <- do.call(quiet_quarnel, args)
    expect_false(inherits(run$value, "error"), label = case$what)
    expect_identical(run$value$cracks, case$cracks, label = case$what)
    expect_identical(run$warnings, if (is.null(case$warnings)) character(0) else case$warnings,
                     label = case$what)
    expect_length(run$lines, 2)
  }
})

test_that("W of 2.5, larger than the image or huge gives a defined result", {
  # 2.5 is taken as 2: a 2 x 4 grid, the ninth value unread
  run <- quiet_quarnel(img9, 2.5)
  expect_identical(run$value$cracks, c(3.8284273147583008, 7, 1, 1, 1, 4))
  expect_identical(run$value, quiet_quarnel(img9[1:8], 2)$value)
  # no full row: H = 0, the empty result, and no W empty columns allocated
  for (W in list(10, 2^31 - 1, "2147483647")) {
    run <- quiet_quarnel(img9, W)
    expect_identical(run$value, empty_result)
    expect_identical(run$lines, c("max. crack length: 0.000000", "0 cracks found"))
  }
  expect_identical(quiet_quarnel(numeric(0), 1)$value, empty_result)
})

# More clusters than R's protection stack has slots: the collectors keep
# their coordinates natively until the result list is built.
test_that("60,000 and more isolated dark pixels each make a cluster of their own", {
  # dark pixels on every second row and column: none touches another
  isolated <- function(w, h) {
    m <- matrix(200, w, h)
    m[seq(1, w, 2), seq(1, h, 2)] <- 50
    m
  }
  sizes <- list(c(600, 400))                  # 300 x 200 = 60,000 clusters
  if (large_tests()) sizes <- c(sizes, list(c(800, 500)))  # 100,000 clusters
  for (s in sizes) {
    m <- isolated(s[1], s[2])
    n <- (s[1] / 2) * (s[2] / 2)
    run <- quiet_quarnel(as.vector(m), s[1], minSize = 0)
    rows <- matrix(run$value$cracks, ncol = 6, byrow = TRUE)
    expect_identical(run$lines, c("max. crack length: 0.000000", sprintf("%d cracks found", n)))
    expect_length(run$value$crackclusters, n)
    expect_length(run$value$crackpaths, n)
    expect_true(all(rows[, 1] == 0 & rows[, 2] == 1))
    # the last cluster is the dark pixel in the last odd row and column
    expect_identical(run$value$crackclusters[[n]], as.integer(s - 1))
    # in scan order: x outer, y inner; the start and the end are the pixel
    expect_identical(rows[, 3], rep(seq(1, s[1], 2), each = s[2] / 2))
    expect_identical(rows[, 4], rep(seq(1, s[2], 2), times = s[1] / 2))
    expect_identical(rows[, 3:4], rows[, 5:6])
    expect_identical(run$value$crackclusters[[n]], as.integer(c(s[1] - 1, s[2] - 1)))
  }
})
