# The crack network, the shape measures, the per-crack table, the exports
# and the per-image summary.

grid_of <- function(...) do.call(rbind, strsplit(c(...), ""))
pixels_of <- function(v) matrix(v, ncol = 2, byrow = TRUE)

skeleton_of <- function(...) {
  g <- grid_of(...)
  inside <- which(g != ".", arr.ind = TRUE)
  s <- .Call("quarnel_skeleton", list(as.integer(t(inside))), PACKAGE = "quarnel")[[1]]
  out <- matrix(".", nrow(g), ncol(g))
  out[g != "."] <- "#"
  out[pixels_of(s)] <- "o"
  apply(out, 1, paste, collapse = "")
}

test_that("thinning gives the expected skeleton of tiny shapes", {
  cases <- list(
    list(what = "2 x 2 square", shape = c("##", "##"), skeleton = c("##", "oo")),
    list(what = "3 x 3 square", shape = c("###", "###", "###"), skeleton = c("###", "ooo", "###")),
    list(what = "3-wide band keeps its full length",
         shape = c("#######", "#######", "#######"),
         skeleton = c("#######", "ooooooo", "#######")),
    list(what = "2-wide band", shape = c("########", "########"),
         skeleton = c("########", "oooooooo")),
    list(what = "one-pixel plus stays", shape = c("..#..", "..#..", "#####", "..#..", "..#.."),
         skeleton = c("..o..", "..o..", "ooooo", "..o..", "..o..")),
    list(what = "a ring keeps its hole, corners cut",
         shape = c("#####", "#...#", "#...#", "#...#", "#####"),
         skeleton = c("#ooo#", "o...o", "o...o", "o...o", "#ooo#")),
    list(what = "a one-pixel pore is filled",
         shape = c("###", "#.#", "###"), skeleton = c("###", "ooo", "###")),
    list(what = "a diagonal band thins to a diagonal line",
         shape = c(".....#####", "....######", "...######.", "..######..", ".######...",
                   "######....", "#####....."),
         skeleton = c(".....#####", "....###ooo", "...###o##.", "..###o##..", ".###o##...",
                      "###o##....", "#####....."))
  )
  for (case in cases)
    expect_identical(do.call(skeleton_of, as.list(case$shape)), case$skeleton, label = case$what)
})

test_that("the skeleton is one pixel wide and keeps the shape's parts and holes", {
  with_seed(3, {
    for (trial in 1:6) {
      # a union of discs, which has no pores
      inside <- matrix(FALSE, 40, 40)
      for (d in 1:4) {
        centre <- stats::runif(2, 12, 29)
        radius <- if (trial > 3) 3 else stats::runif(1, 5, 9)
        inside[(row(inside) - centre[1])^2 + (col(inside) - centre[2])^2 <= radius^2] <- TRUE
      }
      if (trial > 3) {
        # a ring 7 px wide around a hole too big to be a pore
        r2 <- (row(inside) - 20.5)^2 + (col(inside) - 20.5)^2
        inside <- (inside & r2 > 16^2) | (r2 <= 16^2 & r2 > 9^2)
      }
      cl <- which(inside, arr.ind = TRUE)
      s <- pixels_of(.Call("quarnel_skeleton", list(as.integer(t(cl))), PACKAGE = "quarnel")[[1]])
      on <- matrix(FALSE, 40, 40)
      on[s] <- TRUE
      expect_true(all(inside[on]), label = paste("inside, trial", trial))
      # no 2 x 2 block: one pixel wide
      blocks <- on[-1, -1] & on[-40, -1] & on[-1, -40] & on[-40, -40]
      expect_false(any(blocks), label = paste("thin, trial", trial))
      expect_identical(count_parts(on), count_parts(inside), label = paste("parts", trial))
      if (trial > 3) expect_identical(count_holes(on), count_holes(inside), label = paste(trial))
    }
  })
})

test_that("drawn branching cracks measure their drawn centre-line length", {
  shapes <- function(w) {
    a <- 12 * w
    c0 <- c(a + 10, a + 10)
    arm <- function(deg) c(c0, c0 + a * c(cos(deg * pi / 180), sin(deg * pi / 180)))
    list(
      Y = list(strokes = lapply(c(90, 210, 330), arm), kinds = c(`end-junction` = 3L)),
      T = list(strokes = list(c(c0 - c(0, a), c0 + c(0, a)), c(c0, c0 + c(a, 0))),
               kinds = c(`end-junction` = 3L)),
      tree = list(strokes = lapply(c(10, 82, 154, 226, 298), arm), kinds = c(`end-junction` = 5L)),
      mesh = list(strokes = c(lapply(c(-a, 0, a), function(d) c(c0 + c(d, -a), c0 + c(d, a))),
                              lapply(c(-a, 0, a), function(d) c(c0 + c(-a, d), c0 + c(a, d)))),
                  kinds = c(`junction-junction` = 8L)))
  }
  for (w in c(1, 3, 7)) {
    n <- 2 * (12 * w + 10)
    for (name in names(shapes(w))) {
      s <- shapes(w)[[name]]
      net <- crack_network(cluster_result(draw_strokes(matrix(200, n, n), s$strokes, w)))
      label <- sprintf("%s, w = %g", name, w)
      expect_equal(attr(net, "network_length"), stroke_length(s$strokes), tolerance = 0.05,
                   label = label)
      expect_identical(c(table(as.character(net$kind))), s$kinds, label = label)
    }
    # a ring of radius 10 w
    r <- 10 * w
    m <- matrix(200, 2 * r + 3 * w + 10, 2 * r + 3 * w + 10)
    centre <- (nrow(m) + 1) / 2
    m[abs(sqrt((row(m) - centre)^2 + (col(m) - centre)^2) - r) < w / 2] <- 40
    net <- crack_network(cluster_result(m))
    expect_identical(as.character(net$kind), "loop", label = paste("ring, w =", w))
    expect_equal(net$length, 2 * pi * r, tolerance = 0.05, label = paste("ring, w =", w))
  }
})

test_that("a disc has almost no network, short spurs go and long arms stay", {
  disc <- matrix(200, 60, 60)
  disc[(row(disc) - 30)^2 + (col(disc) - 30)^2 <= 20^2] <- 40
  expect_lt(attr(crack_network(cluster_result(disc)), "network_length"), 2)
  # a stain: a disc with a frayed edge and pores, its largest part
  stain <- with_seed(3, {
    m <- matrix(200, 160, 160)
    r2 <- (row(m) - 80)^2 + (col(m) - 80)^2
    m[r2 <= 60^2] <- 40
    edge <- r2 > 55^2 & r2 <= 65^2
    m[edge] <- ifelse(stats::runif(sum(edge)) < 0.5, 40, 200)
    m[sample(which(r2 < 50^2), 500)] <- 200
    m
  })
  x <- suppressWarnings(measured(stain))
  largest <- which.max(lengths(x$crackclusters))
  one <- list(crackpaths = x$crackpaths[largest], cracks = x$cracks[6 * largest - 5:0],
              crackclusters = x$crackclusters[largest])
  expect_lt(attr(crack_network(one), "network_length"), 2)
  band <- matrix(200, 30, 80)
  band[12:18, 6:75] <- 40
  cases <- list(
    list(what = "a bump shorter than the width", side = 9:11, branches = 1),
    list(what = "an arm longer than the width", side = 1:11, branches = 3))
  for (case in cases) {
    m <- band
    m[case$side, 40] <- 40
    net <- crack_network(cluster_result(m))
    expect_identical(nrow(net), as.integer(case$branches), label = case$what)
  }
  # the straight band alone: its drawn length, its width
  net <- crack_network(cluster_result(band))
  expect_equal(net$length, 69, tolerance = 0.02)
  expect_equal(net$mean_width, 7, tolerance = 0.02)
  expect_identical(as.character(net$kind), "end-end")
})

test_that("straight cracks give their angle, counter-clockwise from the column axis", {
  for (theta in c(0, 17, 30, 45, 60, 90, 120, 135, 150, 172)) {
    # direction (row, column) = (sin, cos): rows count upward as read_bmp() lays them out
    m <- band_image(1, 90 - theta, 0.3, 0.1, len = 60)
    tab <- crack_table(measured(m))
    expect_identical(nrow(tab), 1L)
    d <- abs(tab$orientation - theta) %% 180
    expect_lte(min(d, 180 - d), 2, label = paste(theta, "degrees"))
    expect_gte(tab$orientation, 0)
    expect_lt(tab$orientation, 180)
  }
})

test_that("elongation tells a blob from a crack, tortuosity a bend from a line", {
  m <- matrix(200, 60, 120)
  m[(row(m) - 30)^2 + (col(m) - 25)^2 <= 15^2] <- 40  # a stain
  m[30, 50:115] <- 40                                 # a straight crack
  arc <- matrix(200, 50, 50)
  arc[abs(sqrt((row(arc) - 5)^2 + (col(arc) - 25)^2) - 20) < 0.5 & row(arc) >= 5] <- 40
  tab <- crack_table(measured(m))
  stain <- which.max(tab$size)
  expect_lt(tab$elongation[stain], 2)
  expect_gt(tab$elongation[-stain], 50)
  expect_equal(tab$tortuosity[-stain], 1)
  # the documented one line keeps the crack only
  expect_identical(tab[tab$elongation >= 5, "id"], tab$id[-stain])
  bent <- crack_table(measured(arc))
  expect_gt(bent$tortuosity, 1.4)  # a half circle: pi / 2
})

test_that("the label matrix marks every cluster with its number", {
  with_seed(5, {
    m <- matrix(ifelse(stats::runif(30 * 40) < 0.3, 40, 200), 30, 40)
  })
  x <- measured(m, minSize = 2)
  labels <- crack_labels(x)
  expect_identical(dim(labels), c(30L, 40L))
  expect_equal(sum(labels > 0), sum(lengths(x$crackclusters)) / 2)
  for (k in seq_along(x$crackclusters))
    expect_true(all(labels[pixels_of(x$crackclusters[[k]])] == k), label = paste("cluster", k))
  expect_identical(sort(unique(labels[labels > 0])), seq_along(x$crackclusters))
  # small clusters are not reported and stay 0
  expect_true(all(labels[m < 100 & labels == 0] == 0))
  expect_identical(crack_labels(measured(matrix(200, 3, 4))), matrix(0L, 3, 4))
  # a cluster pixel moved off the grid by hand, on any side, is refused
  for (pixel in list(c(31L, 1L), c(1L, 41L), c(0L, 1L), c(-2L, 3L), c(NA, 1L))) {
    y <- x
    y$crackclusters[[1]][1:2] <- pixel
    expect_error(crack_labels(y), "a cluster pixel lies outside its grid", fixed = TRUE,
                 label = deparse(pixel))
  }
})

test_that("the table, the network and the paths scale with pixel_size", {
  m <- matrix(200, 40, 60)
  m <- draw_strokes(m, list(c(20, 5, 20, 55), c(20, 30, 36, 30)), 3)
  m[3, 5:20] <- 40
  x <- measured(m)
  one <- crack_table(x)
  expect_identical(names(one), c("id", "length", "size", "start_x", "start_y", "end_x", "end_y",
                                 "mean_width", "median_width", "max_width", "area_width",
                                 "orientation", "tortuosity", "elongation", "network_length",
                                 "branches", "junctions", "smooth_length"))
  scaled_cols <- c("length", "mean_width", "median_width", "max_width", "area_width",
                   "network_length", "smooth_length")
  for (s in c(0.1, 2.5)) {
    t <- crack_table(x, pixel_size = s)
    for (col in names(one)) {
      expected <- if (col %in% scaled_cols) one[[col]] * s else one[[col]]
      expect_equal(t[[col]], expected, label = paste(col, s))
    }
    n1 <- crack_network(x)
    ns <- crack_network(x, pixel_size = s)
    expect_equal(ns$length, n1$length * s)
    expect_equal(ns$mean_width, n1$mean_width * s)
    expect_identical(ns[c("crack", "branch", "start_x", "end_y", "kind")],
                     n1[c("crack", "branch", "start_x", "end_y", "kind")])
    p <- crack_paths(x, pixel_size = s)
    expect_equal(p$x, crack_paths(x)$x * s)
  }
  expect_identical(one$branches, tabulate(crack_network(x)$crack, nrow(one)))
  expect_equal(one$network_length, c(rowsum(crack_network(x)$length, crack_network(x)$crack)))
})

test_that("paths come out long, with branches, or as WKT", {
  m <- draw_strokes(matrix(200, 30, 40), list(c(15, 5, 15, 35), c(15, 20, 28, 20)), 1)
  m[3, 3] <- 40
  x <- measured(m)
  long <- crack_paths(x)
  expect_identical(names(long), c("crack", "step", "x", "y"))
  for (k in seq_along(x$crackpaths)) {
    rows <- long[long$crack == k, ]
    expect_identical(as.integer(t(cbind(rows$x, rows$y))), x$crackpaths[[k]])
    expect_identical(rows$step, seq_len(nrow(rows)))
  }
  with_branches <- crack_paths(x, branches = TRUE)
  expect_identical(names(with_branches), c("crack", "branch", "step", "x", "y"))
  main <- with_branches[with_branches$branch == 0L, ]
  expect_equal(main[c("crack", "step", "x", "y")], long, ignore_attr = TRUE)
  net <- crack_network(x)
  expect_identical(unique(with_branches[with_branches$branch > 0, c("crack", "branch")]),
                   net[c("crack", "branch")], ignore_attr = TRUE)
  wkt <- crack_paths(x, wkt = TRUE, pixel_size = 0.5)
  single <- which(lengths(x$crackpaths) == 2L)
  expect_identical(wkt$wkt[single], "POINT (1.5 1.5)")
  first <- pixels_of(x$crackpaths[[2]])
  expect_identical(wkt$wkt[2], sprintf("LINESTRING (%s)",
                   paste(first[, 2] / 2, first[, 1] / 2, collapse = ", ")))
  expect_identical(names(crack_paths(x, wkt = TRUE, branches = TRUE)), c("crack", "branch", "wkt"))
  # a result without cracks gives every form with no rows and the same columns
  none <- measured(matrix(200, 5, 5))
  forms <- list(list(), list(branches = TRUE), list(wkt = TRUE), list(wkt = TRUE, branches = TRUE))
  for (args in forms) {
    empty <- do.call(crack_paths, c(list(none), args))
    full <- do.call(crack_paths, c(list(x), args))
    expect_identical(nrow(empty), 0L, label = deparse(args))
    expect_identical(names(empty), names(full), label = deparse(args))
  }
})

test_that("summary adds the network, the density, the widest crack and width classes", {
  m <- matrix(200, 60, 100)
  m <- draw_strokes(m, list(c(5, 5, 5, 95)), 1)
  m <- draw_strokes(m, list(c(12.5, 5, 12.5, 95)), 2)
  m <- draw_strokes(m, list(c(21.5, 5, 21.5, 95)), 4)
  m <- draw_strokes(m, list(c(40, 5, 40, 95)), 15)
  x <- measured(m)
  tab <- crack_table(x)
  s <- summary(x)
  expect_equal(s$network_length, sum(crack_network(x)$length))
  expect_equal(s$density, s$network_length / (60 * 100))
  expect_identical(s$widest$id, which.max(tab$max_width))
  expect_identical(s$width_classes, c(`1` = 1L, `2` = 1L, `3-5` = 1L, `over 5` = 1L))
  mm <- summary(x, pixel_size = 0.08)
  expect_identical(mm$width_classes, c(hairline = 1L, fine = 1L, medium = 1L, wide = 1L))
  expect_equal(mm$density, s$density / 0.08)
  expect_equal(mm$network_length, s$network_length * 0.08)
  own <- summary(x, class_limits = 3)
  expect_identical(own$width_classes, c(`0-3` = 2L, `over 3` = 2L))
  # the earlier fields are still there
  expect_identical(s$cracks, 4L)
  printed <- capture.output(print(mm))
  expect_match(printed, "network length .* in pixel_size units \\(1 pixel = 0.08\\)", all = FALSE)
  expect_match(printed, "hairline 1, fine 1, medium 1, wide 1", all = FALSE)
  for (bad in list(c(2, 1), 0, NA, "1", numeric(0)))
    expect_error(summary(x, class_limits = bad), "'class_limits' must be NULL or increasing")
  expect_error(summary(x, pixel_size = -1), "'pixel_size' must be a single positive")
})

test_that("bad arguments of the exports are refused with a message that names them", {
  x <- measured(draw_strokes(matrix(200, 10, 20), list(c(5, 2, 5, 18)), 1))
  cases <- list(
    list(call = quote(crack_network(x, pixel_size = 0)), error = "'pixel_size' must be"),
    list(call = quote(crack_table(x, pixel_size = NA)), error = "'pixel_size' must be"),
    list(call = quote(crack_network(list(1))), error = "'x' must be a result of quarnel"),
    list(call = quote(crack_labels(x$cracks)), error = "'x' must be a result of quarnel"),
    list(call = quote(crack_paths(x, branches = NA)), error = "'branches' must be TRUE or FALSE"),
    list(call = quote(crack_paths(x, wkt = "yes")), error = "'wkt' must be TRUE or FALSE"),
    list(call = quote(plot(x, network = NA)), error = "'network' must be TRUE or FALSE"))
  file <- tempfile(fileext = ".png")
  grDevices::png(file)  # should a check come too late, the plot has a device
  on.exit({ grDevices::dev.off(); unlink(file) })
  for (case in cases) expect_error(eval(case$call), case$error)
})

test_that("the native measurements protect what they make and refuse bad positions", {
  m <- draw_strokes(matrix(200, 20, 30), list(c(10, 3, 10, 27), c(10, 15, 18, 15)), 3)
  x <- measured(m)
  calls <- list(
    function() .Call("quarnel_network", x$crackclusters, PACKAGE = "quarnel"),
    function() .Call("quarnel_skeleton", x$crackclusters, PACKAGE = "quarnel"),
    function() .Call("quarnel_measure_widths", x$crackpaths, x$crackclusters, 1L,
                     PACKAGE = "quarnel"))
  plain <- lapply(calls, function(f) f())
  gctorture(TRUE)
  tortured <- lapply(calls, function(f) f())
  gctorture(FALSE)
  expect_identical(tortured, plain)

  zero <- x
  zero$crackclusters[[1]][1] <- 0L
  far <- x
  far$crackclusters[[1]] <- c(1L, 1L, 200000L, 200000L)
  cases <- list(
    list(x = zero, error = "crack 1: positions must be at least 1"),
    list(x = far, error = "crack 1: .*(too large a box|no connected cluster)"),
    list(x = unclass(x)[c("crackpaths", "cracks")], error = "'x' must be a result"))
  for (case in cases) expect_error(crack_network(case$x), case$error)
  expect_error(.Call("quarnel_network", 1:3, PACKAGE = "quarnel"), "'crackclusters' must be a list")
  expect_error(.Call("quarnel_measure_widths", x$crackpaths, x$crackclusters, 3L,
                     PACKAGE = "quarnel"), "'method' must be 1")
})
