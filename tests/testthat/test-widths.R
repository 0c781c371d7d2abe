# Images drawn as text, one string per matrix row: "#" is a crack pixel
# (grey 40), "+" a darker one (grey 10) that the least-cost path prefers,
# anything else background (grey 200).
draw <- function(...) {
  m <- do.call(rbind, strsplit(c(...), ""))
  matrix(ifelse(m == "+", 10, ifelse(m == "#", 40, 200)), nrow(m))
}

analysed <- function(m, threshold = 100, minSize = 0, ...) {
  quarnel(m, threshold = threshold, alpha = 0.01, beta = 0.1, minSize = minSize, quiet = TRUE, ...)
}

# A result made by hand: one crack with the given cluster and path, both as
# two-column (x, y) matrices of 1-based positions.
by_hand <- function(cluster, path, length = nrow(path) - 1) {
  flat <- function(p) as.integer(t(p))
  structure(list(crackpaths = list(flat(path)),
                 cracks = c(length, nrow(cluster), path[1, ], path[nrow(path), ]),
                 crackclusters = list(flat(cluster))),
            class = "quarnel")
}

# The local widths along every path, read straight off the definition: the
# squared distance of each cluster pixel to the nearest pixel outside its
# cluster, then the widest disc covering each path pixel.  Slow and plain.
reference_widths <- function(x) {
  lapply(seq_along(x$crackpaths), function(k) {
    cl <- matrix(x$crackclusters[[k]], ncol = 2, byrow = TRUE)
    path <- matrix(x$crackpaths[[k]], ncol = 2, byrow = TRUE)
    box <- expand.grid(x = (min(cl[, 1]) - 1):(max(cl[, 1]) + 1),
                       y = (min(cl[, 2]) - 1):(max(cl[, 2]) + 1))
    outside <- box[!paste(box$x, box$y) %in% paste(cl[, 1], cl[, 2]), ]
    d2 <- apply(cl, 1, function(q) min((outside$x - q[1])^2 + (outside$y - q[2])^2))
    apply(path, 1, function(p) {
      covers <- (cl[, 1] - p[1])^2 + (cl[, 2] - p[2])^2 < d2
      2 * sqrt(max(d2[covers])) - 1
    })
  })
}

profiles <- function(w) attr(w, "profiles")

test_that("by local thickness, straight and stepped cracks of known width measure exactly, also at their edges", {
  band <- function(k, rows = 3:(2 + k), W = 12, H = 30, cols = 4:25) {
    m <- matrix(200, W, H)
    m[rows, cols] <- 40
    m
  }
  cases <- list(
    list(what = "1 wide", image = band(1), width = 1),
    list(what = "2 wide: r = 1", image = band(2), width = 1),
    list(what = "3 wide", image = band(3), width = 3),
    list(what = "5 wide", image = band(5), width = 5),
    list(what = "3 wide along the grid's first rows, end to end",
         image = band(3, rows = 1:3, W = 6, cols = 1:30), width = 3),
    list(what = "5 wide in the grid's far corner",
         image = band(5, rows = 8:12, cols = 20:30), width = 5),
    list(what = "5 wide across the whole grid", image = band(5, rows = 1:5, W = 5), width = 5),
    list(what = "diagonal, one pixel wide", image = draw(
      "#.......",
      ".#......",
      "..#.....",
      "...#....",
      "....#...",
      ".....#.."), width = 1),
    list(what = "staircase, one pixel wide", image = draw(
      "##.......",
      ".##......",
      "..##.....",
      "...##....",
      "....##...",
      ".....###."), width = 1)
  )
  for (case in cases) {
    x <- analysed(case$image)
    w <- crack_widths(x, method = "thickness")
    expect_identical(nrow(w), 1L, label = case$what)
    path_points <- length(x$crackpaths[[1]]) / 2
    expect_identical(profiles(w)[[1]], rep(case$width, path_points), label = case$what)
    expect_identical(c(w$mean, w$median, w$max), rep(case$width, 3), label = case$what)
  }
})

test_that("by local thickness, a path along the very edge of a band still measures the band's width", {
  for (k in c(3, 5)) {
    cluster <- as.matrix(expand.grid(x = 2:(1 + k), y = 2:30))
    for (edge in c(2, 1 + k)) {
      w <- crack_widths(by_hand(cluster, cbind(edge, 2:30)), method = "thickness")
      expect_identical(profiles(w), list(rep(k, 29)), label = paste(k, "wide, row", edge))
    }
  }
})

test_that("a crack widening from 1 to 5 has the exact profile along its centre", {
  m <- draw(
    "....................",
    "...........#######..",
    ".......###########..",
    "..################..",
    ".......###########..",
    "...........#######..",
    "....................")
  cluster <- which(m < 100, arr.ind = TRUE)
  x <- by_hand(cluster, cbind(4, 3:18))
  # squared radii: the line, the disc reaching out of the 3-wide part, that
  # part, two discs of the 5-wide part cut by its corners, then the 5-wide part
  d2 <- c(1, 1, 1, 1, 2, 4, 4, 5, 8, rep(9, 7))
  w <- crack_widths(x, method = "thickness")
  expect_identical(profiles(w), list(2 * sqrt(d2) - 1))
  expect_identical(w$max, 5)
  expect_equal(w$median, (2 * sqrt(5) - 1 + 2 * sqrt(8) - 1) / 2)
  expect_equal(w$mean, mean(2 * sqrt(d2) - 1))
  expect_identical(w$area_width, nrow(cluster) / 15)
})

test_that("local thickness along the analysis's own paths agrees with its definition read directly", {
  set.seed(7)
  noisy <- matrix(200, 30, 40)
  noisy[] <- ifelse(stats::runif(length(noisy)) < 0.55, 40, 200)
  ring <- matrix(200, 15, 15)
  ring[(row(ring) - 8)^2 + (col(ring) - 8)^2 <= 36] <- 40
  ring[(row(ring) - 8)^2 + (col(ring) - 8)^2 <= 4] <- 200  # a hole counts as outside
  images <- list(
    widening = draw(
      "....................",
      "...........#######..",
      ".......###########..",
      "..++++++++++++++++..",
      ".......###########..",
      "...........#######..",
      "...................."),
    blob = draw(
      "..####.....",
      ".#######...",
      "##########.",
      ".#########.",
      "...#####...",
      "....##....."),
    ring = ring,
    diagonal_band = draw(
      "###.......",
      ".###......",
      "..###.....",
      "...###....",
      "....###...",
      ".....###.."),
    noisy = noisy)
  for (name in names(images)) {
    x <- analysed(images[[name]])
    expect_gt(length(x$crackpaths), 0)
    expect_equal(profiles(crack_widths(x, method = "thickness")), reference_widths(x), label = name)
  }
})

test_that("one row per crack in the analysis's order, with its length and area width", {
  m <- draw(
    "..............",
    ".###########..",
    "..............",
    "......#.......",
    "..............",
    "..#####.......",
    "..#####.......",
    "..#####.......")
  x <- analysed(m)
  w <- crack_widths(x)
  cracks <- matrix(x$cracks, ncol = 6, byrow = TRUE)
  expect_identical(names(w), c("crack", "length", "mean", "median", "max", "area_width"))
  expect_identical(w$crack, seq_len(nrow(cracks)))
  expect_identical(w$length, cracks[, 1])
  # the single pixel has length 0: no area width
  single <- which(cracks[, 2] == 1)
  expect_length(single, 1)
  expect_identical(w$area_width[single], NA_real_)
  expect_identical(w$max[single], 1)
  expect_identical(w$area_width[-single], cracks[-single, 2] / cracks[-single, 1])
  expect_identical(lengths(profiles(w)), lengths(x$crackpaths) %/% 2L)
  # the bare list of the native call serves as well
  expect_identical(crack_widths(unclass(x)), w)
  # positions held as compact sequences (1:2) are read like any other
  one <- list(crackpaths = list(1:2), cracks = c(0, 1, 1, 2, 1, 2), crackclusters = list(1:2))
  expect_identical(attr(crack_widths(one), "profiles"), list(1))
})

test_that("pixel_size scales lengths and widths alike", {
  m <- matrix(200, 10, 20)
  m[3:5, 2:18] <- 40
  m[4, 19:20] <- 40
  x <- analysed(m)
  one <- crack_widths(x)
  for (s in c(0.25, 3, 1e-3)) {
    scaled <- crack_widths(x, pixel_size = s)
    expect_equal(scaled$crack, one$crack)
    for (col in c("length", "mean", "median", "max", "area_width"))
      expect_equal(scaled[[col]], one[[col]] * s, label = paste(col, s))
    expect_equal(profiles(scaled), lapply(profiles(one), `*`, s))
  }
})

test_that("a result without cracks gives an empty table", {
  w <- crack_widths(analysed(matrix(200, 4, 4)))
  expect_identical(nrow(w), 0L)
  expect_identical(names(w), c("crack", "length", "mean", "median", "max", "area_width"))
  expect_identical(profiles(w), list())
})

test_that("bad arguments are refused with a message that names them", {
  x <- analysed(draw("....", ".##.", "...."))
  path_off <- by_hand(cbind(2, 2:3), cbind(2, 2:4))
  zero_pos <- by_hand(cbind(2, 2:3), cbind(2, 2:3))
  zero_pos$crackclusters[[1]] <- c(0L, 2L, 2L, 3L)
  short <- x
  short$cracks <- short$cracks[-1]
  doubles <- x
  doubles$crackpaths <- list(as.double(x$crackpaths[[1]]))
  odd <- x
  odd$crackclusters <- list(c(2L, 2L, 2L))
  empty_path <- x
  empty_path$crackpaths <- list(integer(0))
  cases <- list(
    list(x = x$cracks, pixel_size = 1, error = "'x' must be a result of quarnel\\(\\)"),
    list(x = data.frame(crackpaths = 1, cracks = 1, crackclusters = 1), pixel_size = 1,
         error = "'x' must be a result of quarnel\\(\\)"),
    list(x = structure(list(), class = "quarnel"), pixel_size = 1,
         error = "'x' must be a result of quarnel\\(\\)"),
    list(x = unclass(x)[c("crackpaths", "cracks")], pixel_size = 1,
         error = "'x' must be a result of quarnel\\(\\)"),
    list(x = structure(list(crackpaths = 1, cracks = 1, crackclusters = 1), class = "quarnel"),
         pixel_size = 1, error = "'x' is not a well-formed \"quarnel\" result: .* must be lists"),
    list(x = short, pixel_size = 1, error = "same number of cracks"),
    list(x = doubles, pixel_size = 1, error = "integer vector of x, y pairs"),
    list(x = odd, pixel_size = 1, error = "integer vector of x, y pairs"),
    list(x = empty_path, pixel_size = 1, error = "at least one pixel"),
    list(x = path_off, pixel_size = 1, error = "crack 1: a path pixel lies outside"),
    list(x = zero_pos, pixel_size = 1, error = "crack 1: positions must be at least 1"),
    list(x = x, pixel_size = 0, error = "'pixel_size' must be a single positive finite number"),
    list(x = x, pixel_size = -1, error = "'pixel_size' must be a single positive"),
    list(x = x, pixel_size = NA_real_, error = "'pixel_size' must be a single positive"),
    list(x = x, pixel_size = Inf, error = "'pixel_size' must be a single positive"),
    list(x = x, pixel_size = c(1, 2), error = "'pixel_size' must be a single positive"),
    list(x = x, pixel_size = "1", error = "'pixel_size' must be a single positive"),
    list(x = x, pixel_size = NULL, error = "'pixel_size' must be a single positive")
  )
  for (case in cases)
    expect_error(crack_widths(case$x, pixel_size = case$pixel_size), case$error)
})

test_that("a cluster of ten thousand pixels with holes agrees with the definition read directly", {
  skip_if_not(large_tests(), "large tests not asked for")
  set.seed(11)
  n <- 121
  inside <- (row(diag(n)) - 61)^2 + (col(diag(n)) - 61)^2 <= 57^2
  inside[sample(which(inside), 150)] <- FALSE  # holes
  inside[61, ] <- inside[61, ] | (col(diag(n))[61, ] %in% 4:118)
  cluster <- which(inside, arr.ind = TRUE)
  expect_gt(nrow(cluster), 10000)
  x <- by_hand(cluster, cbind(61, 4:118))
  expect_equal(profiles(crack_widths(x, method = "thickness")), reference_widths(x))
})

test_that("the chord width reads a band of k rows as k, wherever the path runs in it", {
  for (k in 1:6) {
    cluster <- as.matrix(expand.grid(x = 2:(1 + k), y = 2:40))
    for (row in unique(c(2, 1 + (k + 1) %/% 2, 1 + k))) {
      w <- crack_widths(by_hand(cluster, cbind(row, 2:40)))
      expect_equal(profiles(w)[[1]], rep(k, 39), tolerance = 1e-12,
                   label = paste(k, "rows, path in row", row))
    }
  }
  # the 2 px band that local thickness reads as 1
  two <- analysed(draw("..........", "##########", "##########", ".........."))
  expect_equal(crack_widths(two)$median, 2, tolerance = 0.01)
  expect_identical(crack_widths(two, method = "thickness")$median, 1)
})

test_that("on digitised bands at every angle the chord width is unbiased", {
  large <- large_tests()
  phases <- if (large) 16 else 3
  widths <- if (large) 1:10 else c(1, 2, 3, 5, 8)
  set.seed(12)
  for (w in widths) for (theta in c(0, 17, 30, 45, 60, 90)) {
    per_band <- t(vapply(seq_len(phases), function(k) {
      m <- band_image(w, theta, stats::runif(1), stats::runif(1))
      x <- analysed(m)
      i <- which.max(lengths(x$crackclusters))
      prof <- profiles(crack_widths(x))[[i]][inner_points(x$crackpaths[[i]], 2 * w)]
      # the band's own digitised width: its pixels per unit of length
      c(median = stats::median(prof), mean = mean(prof), own = sum(m < 100) / max(20 * w, 60))
    }, numeric(3)))
    label <- sprintf("w = %g at %g degrees", w, theta)
    expect_lte(abs(stats::median(per_band[, "median"]) - w), max(0.5, 0.1 * w), label = label)
    # where the phases drawn give the band itself another mean width (at 45
    # degrees its pixel count jumps by whole diagonals), the measure follows it
    off <- abs(mean(per_band[, "mean"]) - c(w, mean(per_band[, "own"])))
    if (w >= 3) expect_true(off[1] <= 0.05 * w || off[2] <= 0.01 * w, label = label)
  }
})

test_that("'method' picks the measure and is checked", {
  x <- analysed(draw("....", ".##.", "...."))
  expect_identical(attr(crack_widths(x), "method"), "chord")
  expect_identical(attr(crack_widths(x, method = "thickness"), "method"), "thickness")
  for (bad in list("disc", NA_character_, c("chord", "thickness", "x"), 1))
    expect_error(crack_widths(x, method = bad), "'method' must be \"chord\" or \"thickness\"")
})
