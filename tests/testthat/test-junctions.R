# Measurements that hold where branches meet: widths that ignore the
# crossing branch, junctions counted once, tortuosity of straight cracks and
# the orientation of wide ones.

largest_crack <- function(m) {
  x <- measured(m)
  i <- which.max(lengths(x$crackclusters))
  structure(list(crackpaths = x$crackpaths[i], cracks = x$cracks[6 * i - 5:0],
                 crackclusters = x$crackclusters[i]),
            class = "quarnel", grid = attr(x, "grid"), params = attr(x, "params"))
}

test_that("widths at junctions are the branches' own, not the crossing branch's", {
  t_image <- matrix(200, 120, 160)
  t_image[60:66, 10:150] <- 40
  t_image[10:59, 80:86] <- 40
  cases <- list(
    list(what = "7-px T", m = t_image, w = 7),
    list(what = "5-px 3 x 3 mesh",
         m = draw_strokes(matrix(200, 110, 110), mesh_strokes(c(15.3, 15.6), 3, 26), 5), w = 5),
    list(what = "3-px star of 5 arms",
         m = draw_strokes(matrix(200, 90, 90), star_strokes(c(45.4, 45.7), 5, 38, rot = 11), 3),
         w = 3))
  for (case in cases) {
    x <- largest_crack(case$m)
    net <- crack_network(x)
    tab <- crack_table(x)
    w <- case$w
    expect_true(all(abs(net$median_width - w) <= max(0.5, 0.1 * w)), label = case$what)
    expect_true(all(abs(net$mean_width - w) <= 0.1 * w), label = case$what)
    expect_true(all(net$max_width <= 1.25 * w), label = case$what)
    expect_lte(abs(tab$max_width - w), 0.25 * w, label = case$what)
    expect_lte(abs(tab$mean_width - w), 0.05 * w, label = case$what)
    expect_identical(tab$mean_width, crack_widths(x)$mean, label = case$what)
  }
})

test_that("a crossing at any angle is one junction of four branches", {
  cases <- expand.grid(pair = c("0/90", "20/75", "10/55"), phase = c(0.1, 0.6),
                       stringsAsFactors = FALSE)
  for (k in seq_len(nrow(cases))) {
    angles <- as.numeric(strsplit(cases$pair[k], "/")[[1]])
    c0 <- c(45, 45) + cases$phase[k] * c(1, 0.7)
    m <- draw_strokes(matrix(200, 90, 90), cross_strokes(c0, angles[1], angles[2], 38), 5)
    x <- largest_crack(m)
    label <- sprintf("X %s, phase %g", cases$pair[k], cases$phase[k])
    net <- crack_network(x)
    j <- crack_junctions(x)
    expect_identical(nrow(net), 4L, label = label)
    expect_identical(as.character(unique(net$kind)), "end-junction", label = label)
    expect_identical(nrow(j), 1L, label = label)
    expect_identical(j$degree, 4L, label = label)
    expect_lt(sqrt(sum((c(j$x, j$y) - c0)^2)), 2, label = label)
    expect_identical(crack_table(x)$junctions, 1L, label = label)
    expect_identical(attr(net, "junctions"), j, label = label)
  }
  star <- draw_strokes(matrix(200, 90, 90), star_strokes(c(45.2, 44.9), 7, 38, rot = 5), 3)
  x <- largest_crack(star)
  expect_identical(nrow(crack_network(x)), 7L)
  expect_identical(crack_junctions(x)$degree, 7L)
})

test_that("junction tables keep their columns and types, and scale", {
  t_image <- matrix(200, 120, 160)
  t_image[60:66, 10:150] <- 40
  t_image[10:59, 80:86] <- 40
  x <- measured(t_image)
  j <- crack_junctions(x)
  empty <- crack_junctions(measured(matrix(200, 10, 10)))
  expect_identical(names(j), c("crack", "junction", "x", "y", "degree", "width"))
  expect_identical(lapply(empty, class), lapply(j, class))
  expect_identical(nrow(empty), 0L)
  scaled <- crack_junctions(x, pixel_size = 0.5)
  expect_equal(scaled[c("x", "y", "width")], j[c("x", "y", "width")] * 0.5)
  expect_identical(scaled[c("crack", "junction", "degree")], j[c("crack", "junction", "degree")])
  expect_identical(crack_table(measured(matrix(200, 10, 10)))$junctions, integer(0))
  net_empty <- crack_network(measured(matrix(200, 10, 10)))
  expect_true(all(c("median_width", "max_width") %in% names(net_empty)))
  expect_error(crack_junctions(x, pixel_size = -1), "'pixel_size' must be")
})

test_that("a straight band reads a tortuosity of 1 at every angle, a half circle pi / 2", {
  for (theta in c(0, 17, 45)) {
    for (w in c(1, 5)) {
      tab <- crack_table(largest_crack(band_image(w, theta, 0.3, 0.7, len = max(10 * w, 60))))
      label <- sprintf("w = %d at %d degrees", w, theta)
      expect_gte(tab$tortuosity, 1, label = label)
      expect_lte(tab$tortuosity, 1.02, label = label)
      # the path's own length counts the staircase; the smoothed one does not
      expect_lte(tab$smooth_length, tab$length, label = label)
    }
  }
  arc <- matrix(200, 60, 110)
  r2 <- sqrt((row(arc) - 6)^2 + (col(arc) - 55.5)^2)
  arc[abs(r2 - 45) < 1.5 & row(arc) >= 6] <- 40
  expect_equal(crack_table(largest_crack(arc))$tortuosity, pi / 2, tolerance = 0.02)
})

test_that("a wide crack's orientation is its band's, not its corner-to-corner path's", {
  m <- matrix(200, 200, 260)
  m[121:140, 51:210] <- 40
  expect_lt(abs(crack_table(measured(m, minSize = 10))$orientation - 0) %% 180, 1)
  # 20 px wide, 100 long, at 60 degrees from the column axis
  tab <- crack_table(largest_crack(band_image(20, 30, 0.4, 0.2, len = 100)))
  expect_lt(abs(tab$orientation - 60), 1)
})
