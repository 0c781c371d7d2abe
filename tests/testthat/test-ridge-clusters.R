# The detector's native stages after the ridge filter, on drawn grids of
# units (the response in MADs): the candidate clusters with their verdicts,
# and the evidence image.

clusters_of <- function(u, cuts = list(), exclude = NULL) {
  cut <- modifyList(list(low = 1, high = 4, depth = 0.5, centre = 0, scale = 1,
                         min_length = 4, compact = 0.3), cuts)
  .Call("quarnel_ridge_clusters", u, nrow(u), unlist(cut, use.names = FALSE), exclude,
        PACKAGE = "quarnel")
}

drawn_units <- function() {
  u <- matrix(0, 8, 10)
  u[2, 1:8] <- 2; u[2, 4] <- 5         # a thin line with a strong pixel: kept
  u[5:7, 2:4] <- 3; u[6, 3] <- 6       # a 3 x 3 blob, strong but not thin
  u[8, 6:10] <- 2                      # a weak line: never past the strict cut
  u[4:5, 9] <- c(5, 5)                 # strong, but only 2 pixels long
  u
}

test_that("the candidate clusters are labelled in scan order with their verdicts", {
  u <- drawn_units()
  got <- clusters_of(u)
  lab <- matrix(got$labels, nrow(u))
  # numbered by their first pixel in column order: line, blob, pair, weak line
  expect_identical(lab[2, 1], 1L)
  expect_identical(lab[5, 2], 2L)
  expect_identical(lab[4, 9], 4L)
  expect_identical(lab[8, 6], 3L)
  expect_identical(got$size, c(8L, 9L, 5L, 2L))
  expect_identical(got$good, c(TRUE, FALSE, FALSE, FALSE))
  expect_identical(lab == 0L, u <= 1)
  # a lower strict cut makes the weak line strong (5 px long, thin)
  expect_identical(clusters_of(u, list(high = 1.5))$good, c(TRUE, FALSE, TRUE, FALSE))
  # the raw response must pass the depth too: centre + units * scale
  expect_identical(clusters_of(u, list(scale = 0.1, depth = 0.55))$good,
                   c(FALSE, FALSE, FALSE, FALSE))
  expect_identical(clusters_of(u, list(scale = 0.1, centre = 0.1, depth = 0.55))$good,
                   c(TRUE, FALSE, FALSE, FALSE))
  # compactness: the blob, 9 px in a box of diagonal sqrt(18), passes at 0.6
  expect_identical(clusters_of(u, list(compact = 0.6))$good, c(TRUE, TRUE, FALSE, FALSE))
})

test_that("excluded pixels split or remove clusters", {
  u <- drawn_units()
  ex <- matrix(FALSE, nrow(u), ncol(u))
  ex[2, 5] <- TRUE        # cuts the line after its strong pixel
  ex[4:5, 9] <- TRUE      # removes the pair
  got <- clusters_of(u, exclude = ex)
  # the line's right part comes first in column 6 (row 2 before row 8)
  expect_identical(got$size, c(4L, 9L, 3L, 5L))
  expect_identical(got$good, c(TRUE, FALSE, FALSE, FALSE))
  expect_identical(matrix(got$labels, nrow(u))[2, 6:8], rep(3L, 3))
  none <- clusters_of(matrix(0, 3, 3))
  expect_identical(none, list(labels = integer(9), size = integer(), good = logical()))
})

test_that("the evidence image keeps exactly the kept clusters below the cut", {
  u <- drawn_units()
  u[1, 10] <- -3
  found <- clusters_of(u)
  level <- 120
  low <- 1
  img <- .Call("quarnel_ridge_evidence", u, found$labels, found$good, c(level, low), 1L,
               PACKAGE = "quarnel")
  dim(img) <- dim(u)
  cut <- level / (1 + low)
  margin <- cut * 1e-5
  kept <- matrix(found$labels %in% which(found$good), nrow(u))
  expect_identical(img < cut, kept)
  # kept pixels: level / (1 + units), at least the margin below the cut
  expect_identical(img[kept], pmin(level / (1 + u[kept]), cut - margin))
  # the rest: the level where they were near or below the cut, else their value
  rest <- !kept
  plain <- level / (1 + pmax(u[rest], 0))
  expect_identical(img[rest], ifelse(plain < cut + margin, level, plain))
  expect_identical(img[1, 10], level)
  bad <- list(list(u, found$labels[-1], found$good, c(level, low), 1L, "labels"),
              list(u, found$labels + 9L, found$good, c(level, low), 1L, "cluster"),
              list(u, found$labels, found$good, c(level, NA), 1L, "level"),
              list(u, found$labels, found$good, c(level, low), 0L, "threads"))
  for (b in bad)
    expect_error(.Call("quarnel_ridge_evidence", b[[1]], b[[2]], b[[3]], b[[4]], b[[5]],
                       PACKAGE = "quarnel"), b[[6]])
  expect_error(.Call("quarnel_ridge_clusters", u, 8L, c(1, 2, 3), NULL, PACKAGE = "quarnel"),
               "cuts")
  expect_error(.Call("quarnel_ridge_clusters", u, 8L, rep(1, 7), logical(3),
                     PACKAGE = "quarnel"), "exclude")
})

test_that("the evidence image is the same on one thread and on two", {
  set.seed(3)
  # enough pixels for the work to be split
  u <- matrix(rnorm(400 * 400, 0, 2), 400, 400)
  found <- clusters_of(u, list(min_length = 3, compact = 1))
  expect_true(any(found$good))
  one <- .Call("quarnel_ridge_evidence", u, found$labels, found$good, c(100, 1), 1L,
               PACKAGE = "quarnel")
  two <- .Call("quarnel_ridge_evidence", u, found$labels, found$good, c(100, 1), 2L,
               PACKAGE = "quarnel")
  expect_identical(one, two)
})

test_that("the ridge entry's lines-only call gives the same response and centre lines", {
  set.seed(5)
  # noise and lines at many angles: every step across a line occurs
  img <- matrix(round(runif(90 * 110, 90, 140)), 90, 110)
  for (a in seq(0, pi, length.out = 13)) {
    t <- seq(-60, 60, by = 0.5)
    at <- cbind(round(45 + t * sin(a)), round(55 + t * cos(a)))
    at <- at[at[, 1] >= 1 & at[, 1] <= 90 & at[, 2] >= 1 & at[, 2] <= 110, , drop = FALSE]
    img[at] <- 60
  }
  storage.mode(img) <- "integer"
  args <- list(img, 90L, c(1, 2, 4), c(0.5, 1), 1L, c(110, 2.2))
  full <- do.call(.Call, c("quarnel_ridge", args, PACKAGE = "quarnel"))
  for (threads in 1:2) {
    args[[5]] <- threads
    lines <- do.call(.Call, c("quarnel_ridge_lines", args, PACKAGE = "quarnel"))
    expect_identical(lines, full[c("response", "centre")])
  }
  expect_error(.Call("quarnel_ridge_lines", img, 7L, 1, c(0.5, 1), 1L, c(110, 2.2),
                     PACKAGE = "quarnel"), "multiple")
})
