# What plot.quarnel() shows: the part of the picture, the numbers it
# writes, its legends and its axes, at two image sizes.

# n horizontal cracks of growing length, one every `gap` rows, on a grid of
# W x H pixels.
striped <- function(n, W, H, gap = 3) {
  m <- matrix(200, W, H)
  for (k in seq_len(n)) m[gap * k, 2:(2 + k)] <- 40
  iface_quiet(quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0))
}

window_of <- function(rec) {
  w <- drawn(rec, "plot.window")[[1]]
  list(x = w$xlim, y = w$ylim)
}

test_that("a result of a matrix draws its photo, and the axes speak in picture terms", {
  skip_if_not(capabilities("png"))
  m <- matrix(200, 6, 9)
  m[3, 2:8] <- 40
  r <- iface_quiet(quarnel(m, threshold = 100, minSize = 0))
  rec <- record_drawing(plot(r))
  expect_identical(drawn(rec, "image")[[1]]$z, t(matrix(1L + as.integer(m), 6, 9)))
  titles <- drawn(rec, "title")[[1]]
  expect_identical(titles[c("xlab", "ylab")],
                   list(xlab = "column (pixels, to the right)", ylab = "row (pixels, upward)"))
  expect_identical(window_of(rec), list(x = c(0.5, 9.5), y = c(0.5, 6.5)))
  expect_length(drawn(rec, "segments"), 0)  # no scale bar in pixels

  # in the user's unit: ticks at round lengths from the bottom left corner,
  # a scale bar, and xlim in that unit
  rec <- record_drawing(plot(r, pixel_size = 2, unit = "mm", xlim = c(4, 12)))
  titles <- drawn(rec, "title")[[1]]
  expect_identical(titles[c("xlab", "ylab")],
                   list(xlab = "x (mm, to the right)", ylab = "y (mm, upward)"))
  expect_identical(window_of(rec)$x, c(2.5, 6.5))
  ticks <- drawn(rec, "axis")
  expect_equal(ticks[[1]]$at, as.numeric(ticks[[1]]$labels) / 2 + 0.5)
  bar <- drawn(rec, "segments")
  expect_length(bar, 2)  # its dark edge and its white middle
  # a round length near a fifth of the view, labelled in the unit
  label <- drawn(rec, "text")[[length(drawn(rec, "text"))]]$labels
  expect_match(label, "^(1|2|5|10|20|50) mm$")
  expect_equal(bar[[1]]$x1 - bar[[1]]$x0, as.numeric(sub(" mm", "", label)) / 2)
  expect_length(drawn(record_drawing(plot(r, pixel_size = 2, scale_bar = FALSE)), "segments"), 0)
})

test_that("xlim, ylim and crack choose what is shown", {
  skip_if_not(capabilities("png"))
  r <- striped(4, 16, 12)
  cases <- list(
    list(args = list(), x = c(0.5, 12.5), y = c(0.5, 16.5), paths = 4, numbers = c("1", "2", "3", "4")),
    list(args = list(xlim = c(1, 4), ylim = c(2, 7)), x = c(1, 4), y = c(2, 7), paths = 4,
         numbers = c("1", "2")),
    # one crack: its surroundings, its path and its own number only
    list(args = list(crack = 3), x = c(-3, 10), y = c(4, 14), paths = 1, numbers = "3"))
  for (case in cases) {
    rec <- record_drawing(do.call(plot, c(list(r), case$args)))
    label <- deparse(case$args)
    expect_identical(window_of(rec), list(x = case$x, y = case$y), label = label)
    expect_length(drawn(rec, "lines"), case$paths)
    expect_identical(drawn(rec, "text")[[1]]$labels, case$numbers, label = label)
  }
  one <- record_drawing(plot(r, crack = 3))
  expect_identical(drawn(one, "lines")[[1]][c("x", "y")], list(x = 2:5, y = rep(9L, 4)))
  expect_identical(drawn(one, "title")[[1]]$main, "crack 3 of 4")
})

test_that("numbers go to the longest cracks, never on top of each other", {
  skip_if_not(capabilities("png"))
  for (size in list(c(40, 30), c(400, 300))) {
    r <- striped(12, size[1], size[2], gap = 1)  # starts one row apart: the boxes collide
    rec <- record_drawing(plot(r))
    shown <- drawn(rec, "text")[[1]]
    boxes <- drawn(rec, "rect")[[1]]
    n <- length(shown$labels)
    expect_gt(n, 0)
    expect_lt(n, 12)
    # the longest crack is always numbered
    lengths <- as.data.frame(r)$length
    expect_true(as.character(which.max(lengths)) %in% shown$labels)
    for (i in seq_len(n)) for (j in seq_len(n)) if (i < j)
      expect_false(boxes$xleft[i] < boxes$xright[j] && boxes$xleft[j] < boxes$xright[i] &&
                   boxes$ybottom[i] < boxes$ytop[j] && boxes$ybottom[j] < boxes$ytop[i])
    six <- striped(6, size[1], size[2], gap = size[1] / 7)  # far apart at either size
    few <- drawn(record_drawing(plot(six, max_numbers = 2)), "text")[[1]]
    expect_identical(few$labels, as.character(sort(order(-as.data.frame(six)$length)[1:2])))
    expect_length(drawn(record_drawing(plot(r, max_numbers = 0)), "text"), 0)
  }
})

test_that("the legend names each kind of mark, and can be left out", {
  skip_if_not(capabilities("png"))
  r <- striped(2, 10, 12)
  cases <- list(
    list(args = list(), legend = c("crack path", "start", "end")),
    list(args = list(clusters = TRUE), legend = c("crack path", "cluster", "start", "end")),
    list(args = list(network = TRUE), legend = c("crack path", "branches", "start", "end")),
    list(args = list(widths = TRUE, pixel_size = 0.5, unit = "mm"), legend = c("start", "end"),
         title = "width (mm)"))
  for (case in cases) {
    keys <- drawn(record_drawing(do.call(plot, c(list(r), case$args))), "legend")
    marks <- keys[[length(keys)]]
    expect_identical(marks$legend, case$legend, label = deparse(case$args))
    expect_identical(marks$pch[marks$legend %in% c("start", "end")], c(21, 22))
    if (!is.null(case$title)) {
      expect_identical(keys[[1]]$title, case$title)
      # stacked: the marks' legend begins where the classes' ends
      expect_lt(marks$y, keys[[1]]$y)
    }
  }
  expect_length(drawn(record_drawing(plot(r, legend = FALSE)), "legend"), 0)
})

test_that("width classes read in grey: their lightness rises from thin to wide", {
  for (k in c(2, 5, 9)) {
    palette <- quarnel:::width_palette(k)
    expect_length(palette, k)
    lightness <- grDevices::convertColor(t(grDevices::col2rgb(palette)) / 255,
                                         from = "sRGB", to = "Lab")[, "L"]
    expect_true(all(diff(lightness) > 0), label = k)
  }
})
