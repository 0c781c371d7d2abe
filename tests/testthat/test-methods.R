# A 5 x 7 image with three cracks: a diagonal one, a vertical one in the
# last column and a single dark pixel.
three_cracks <- function() {
  m <- matrix(200, 5, 7)
  m[cbind(1:3, 1:3)] <- 50        # diagonal from (1, 1) to (3, 3)
  m[2:5, 7] <- 60                 # vertical in column 7
  m[5, 1] <- 20                   # one pixel
  m
}

analysed <- function(m, ...) {
  iface_quiet(quarnel(m, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 0, ...))
}

test_that("as.data.frame gives one row per crack with the exact native values", {
  df <- as.data.frame(analysed(three_cracks()))
  # in the order the scan over rows meets the clusters
  want <- data.frame(length = c(2.8284270763397217, 3, 0),
                     size = c(3L, 4L, 1L),
                     start_x = c(1L, 2L, 5L), start_y = c(1L, 7L, 1L),
                     end_x = c(3L, 5L, 5L), end_y = c(3L, 7L, 1L))
  expect_identical(df, want)

  # no cracks: the same columns and types, no rows
  none <- as.data.frame(iface_quiet(quarnel(three_cracks(), threshold = NaN, alpha = 0, beta = 0, minSize = 0)))
  expect_identical(none, want[0, ])
  expect_identical(as.data.frame(analysed(three_cracks()), row.names = c("a", "b", "c"))$length,
                   want$length)
  expect_identical(rownames(as.data.frame(analysed(three_cracks()), row.names = c("a", "b", "c"))),
                   c("a", "b", "c"))
  for (bad in list("a", c("a", "a", "b"), c("a", NA, "b"))) {
    expect_error(as.data.frame(analysed(three_cracks()), row.names = bad),
                 "'row.names' must be NULL or 3 distinct names, one per crack")
  }
})

test_that("print says how many cracks, the longest and the parameters", {
  cases <- list(
    list(m = three_cracks(), threshold = 100,
         lines = c("quarnel: 3 cracks in a 5 x 7 grid (W rows x H columns)",
                   "longest: 3 pixels, from (2, 7) to (5, 7), cluster of 4 pixels",
                   "threshold 100, alpha 0.01, beta 0.1, minSize 0")),
    list(m = matrix(c(200, 40, 40, 200), 2), threshold = 100,
         lines = c("quarnel: 1 crack in a 2 x 2 grid (W rows x H columns)",
                   "longest: 1.41421 pixels, from (1, 2) to (2, 1), cluster of 2 pixels",
                   "threshold 100, alpha 0.01, beta 0.1, minSize 0")),
    list(m = three_cracks(), threshold = NaN,
         lines = c("quarnel: 0 cracks in a 5 x 7 grid (W rows x H columns)",
                   "threshold NaN, alpha 0.01, beta 0.1, minSize 0"))
  )
  for (case in cases) {
    r <- iface_quiet(quarnel(case$m, threshold = case$threshold, alpha = 0.01, beta = 0.1,
                             minSize = 0))
    expect_identical(capture.output(out <- print(r)), case$lines)
    expect_identical(out, r)
  }
  # autoprinting goes through the method too
  expect_identical(capture.output(analysed(three_cracks()))[1],
                   "quarnel: 3 cracks in a 5 x 7 grid (W rows x H columns)")
})

test_that("summary gives the distribution of lengths and sizes", {
  s <- summary(analysed(three_cracks()))
  expect_s3_class(s, "summary.quarnel")
  expect_identical(s$cracks, 3L)
  expect_equal(s$total_length, 2.8284270763397217 + 3)
  expect_identical(s$clustered_pixels, 8)
  expect_identical(rownames(s$distribution), c("length", "size"))
  expect_equal(s$distribution["size", ], c(Min. = 1, `1st Qu.` = 2, Median = 3, Mean = 8 / 3,
                                           `3rd Qu.` = 3.5, Max. = 4))
  expect_equal(unname(s$distribution["length", ]),
               as.vector(summary(c(2.8284270763397217, 0, 3))))
  lines <- capture.output(print(s))
  expect_identical(lines[1], "quarnel: 3 cracks in a 5 x 7 grid (W rows x H columns)")
  expect_identical(lines[3], "total crack length 5.828 pixels; 8 pixels in the reported clusters")
  expect_match(lines[6], "^length +0 +1.414 +2.828 +1.943 +2.914 +3$")
  expect_match(lines[7], "^size +1 +2.000 +3.000 +2.667 +3.500 +4$")

  empty <- summary(iface_quiet(quarnel(three_cracks(), threshold = NaN, alpha = 0, beta = 0, minSize = 0)))
  expect_identical(empty$cracks, 0L)
  expect_true(all(is.na(empty$distribution)))
  expect_identical(capture.output(print(empty)),
                   c("quarnel: 0 cracks in a 5 x 7 grid (W rows x H columns)",
                     "threshold NaN, alpha 0, beta 0, minSize 0"))
})

# A result of the grid's size with the given paths and no clusters, for the
# drawing of grids too large to analyse in a test.
bare_result <- function(W, H, paths) {
  structure(list(crackpaths = paths, cracks = numeric(6 * length(paths)),
                 crackclusters = rep(list(integer()), length(paths))),
            grid = c(W = as.integer(W), H = as.integer(H)),
            params = list(threshold = 100, alpha = 0, beta = 0, minSize = 0L), class = "quarnel")
}

test_that("plot draws each path, its start and end marks and its number", {
  skip_if_not(capabilities("png"))
  kept <- analysed(three_cracks(), keep.image = TRUE)
  rec <- record_drawing(plot(kept))
  expect_false(rec$visible)
  # paths as (column, row) points, in the cracks' order
  expect_identical(drawn(rec, "lines"), list(
    list(x = 1:3, y = 1:3, col = "red", lwd = 2),
    list(x = c(7L, 7L, 7L, 7L), y = 2:5, col = "red", lwd = 2),
    list(x = 1L, y = 5L, col = "red", lwd = 2)))
  marks <- drawn(rec, "points")
  expect_identical(marks, list(
    list(x = c(1L, 7L, 1L), y = c(1L, 2L, 5L), pch = 21, bg = "white", col = "black", cex = 1),
    list(x = c(3L, 7L, 1L), y = c(3L, 5L, 5L), pch = 22, bg = "black", col = "white", cex = 1)))
  # the numbers stand just up and right of the starts
  numbers <- drawn(rec, "text")[[1]]
  expect_identical(numbers$labels, c("1", "2", "3"))
  expect_true(all(numbers$x - c(1, 7, 1) > 0 & numbers$x - c(1, 7, 1) < 0.5))
  expect_true(all(numbers$y - c(1, 2, 5) > 0 & numbers$y - c(1, 2, 5) < 0.5))
  expect_identical(drawn(rec, "title")[[1]]$main, "3 cracks")

  expect_length(drawn(record_drawing(plot(kept, numbers = FALSE)), "text"), 0)
  custom <- record_drawing(plot(kept, col = "blue", lwd = 3, cex = 2, main = "three",
                                marker.col = c("yellow", "navy")))
  expect_identical(unique(vapply(drawn(custom, "lines"), function(a) a$col, "")), "blue")
  expect_identical(unique(vapply(drawn(custom, "lines"), function(a) a$lwd, 0)), 3)
  expect_identical(lapply(drawn(custom, "points"), `[`, c("bg", "col", "cex")),
                   list(list(bg = "yellow", col = "navy", cex = 2),
                        list(bg = "navy", col = "yellow", cex = 2)))
  expect_identical(drawn(custom, "title")[[1]]$main, "three")
})

test_that("line widths, marks and text follow the device, not the image's pixel count", {
  skip_if_not(capabilities("png"))
  # a 7-inch device and smaller keeps R's sizes; a device of 3000 x 4000
  # pixels (41.7 x 55.6 inches at 72 dpi) draws them 5.95 times as large
  devices <- list(list(width = 600, height = 480, scale = 1),
                  list(width = 400, height = 300, scale = 1),
                  list(width = 4000, height = 3000, scale = 3000 / 72 / 7))
  for (W in c(5, 4000)) {
    H <- if (W == 5) 7 else 3000
    r <- bare_result(W, H, list(c(1L, 1L, 2L, 2L)))
    for (device in devices) {
      rec <- record_drawing(plot(r, image = NULL, clusters = FALSE), device$width, device$height)
      label <- sprintf("%d rows on %d x %d", W, device$width, device$height)
      expect_equal(drawn(rec, "lines")[[1]]$lwd, 2 * device$scale, label = label)
      # marks and text are drawn at cex 1 under a par("cex") of the scale
      expect_identical(drawn(rec, "points")[[1]]$cex, 1, label = label)
      expect_equal(unique(c(drawn_cex(rec, "points"), drawn_cex(rec, "text"),
                            drawn_cex(rec, "title"))), device$scale, label = label)
      # a blank canvas without clusters has no pixels to draw
      expect_length(drawn(rec, "image"), 0)
    }
  }
  # the caller's par("cex") is back afterwards
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  before <- graphics::par("cex")
  plot(bare_result(5, 7, list(c(1L, 1L))))
  expect_identical(graphics::par("cex"), before)
})

test_that("the photo is drawn in grey and cluster tints stand out from every grey", {
  skip_if_not(capabilities("png"))
  m <- three_cracks()
  kept <- analysed(m, keep.image = TRUE)
  cases <- list(
    list(call = quote(plot(kept)), tinted = FALSE, grey = m),
    list(call = quote(plot(kept, clusters = TRUE)), tinted = TRUE, grey = m),
    # another scale is stretched over the whole ramp
    list(call = quote(plot(kept, image = m^2)), tinted = FALSE,
         grey = (m^2 - 400) / (40000 - 400) * 255),
    # no image: a white canvas under the tints
    list(call = quote(plot(kept, image = NULL)), tinted = TRUE, grey = matrix(255, 5, 7)))
  cluster <- matrix(m < 100, 5, 7)
  for (case in cases) {
    shown <- drawn(record_drawing(eval(case$call)), "image")[[1]]
    expect_identical(shown$x, 1:7)
    expect_identical(shown$y, 1:5)
    want <- 1L + as.integer(round(case$grey)) + if (case$tinted) 256L * cluster else 0L
    expect_identical(shown$z, t(matrix(want, 5, 7)), label = deparse(case$call))
  }
  # three quarters tint, one quarter grey: a tinted pixel differs from every
  # grey the photo can have by at least 0.3 in some channel, on dark and
  # light photos alike (an even mix gets as close as 0.25)
  for (tint in c("#A020FF", "orange", "red")) {
    rec <- record_drawing(plot(kept, clusters = TRUE, cluster.col = tint))
    rgb <- grDevices::col2rgb(drawn(rec, "image")[[1]]$col) / 255
    greys <- rgb[1, 1:256]
    tinted <- rgb[, 257:512]
    distance <- vapply(seq_len(256), function(k)
      min(apply(abs(tinted[, k] - rbind(greys, greys, greys)), 2, max)), 0)
    expect_gt(min(distance), 0.3, label = tint)
  }
  none <- record_drawing(plot(analysed(three_cracks()[0, , drop = FALSE])))
  expect_length(drawn(none, "image"), 0)
})

test_that("without cracks nothing is drawn over the image", {
  skip_if_not(capabilities("png"))
  none <- iface_quiet(quarnel(three_cracks(), threshold = NaN, alpha = 0, beta = 0, minSize = 0))
  for (widths in c(FALSE, TRUE)) {
    rec <- record_drawing(plot(none, widths = widths))
    expect_false(rec$visible)
    for (fun in c("lines", "points", "segments", "text", "legend"))
      expect_length(drawn(rec, fun), 0)
    expect_identical(drawn(rec, "title")[[1]]$main, "0 cracks")
  }
})

test_that("widths colour the steps, the legend is in the user's unit, marks in no class colour", {
  skip_if_not(capabilities("png"))
  m <- matrix(200, 20, 40)
  m[10, 3:12] <- 40
  m[9:11, 13:24] <- 40
  m[8:12, 25:37] <- 40
  r <- analysed(m)
  widths <- attr(crack_widths(r), "profiles")[[1]]
  cases <- list(
    list(args = list(), title = "width (pixels)", at = list(40.5, 20.5, 1, 1), scale = 1),
    list(args = list(pixel_size = 0.05, unit = "mm", legend = "bottomleft"),
         title = "width (mm)", at = list(0.5, 0.5, 0, 0), scale = 0.05),
    list(args = list(pixel_size = 2, legend = "topleft"), title = "width",
         at = list(0.5, 20.5, 0, 1), scale = 2))
  for (case in cases) {
    rec <- record_drawing(do.call(plot, c(list(r, widths = TRUE), case$args)))
    steps <- drawn(rec, "segments")[[1]]
    path <- pixel_pairs(r$crackpaths[[1]])
    n <- nrow(path)
    expect_identical(steps[c("x0", "y0", "x1", "y1")],
                     list(x0 = path[-n, 2], y0 = path[-n, 1], x1 = path[-1, 2], y1 = path[-1, 1]))
    key <- drawn(rec, "legend")[[1]]
    expect_identical(key$title, case$title)
    expect_identical(unname(key[c("x", "y", "xjust", "yjust")]), case$at)
    # the classes cover the widths in the legend's unit, one colour each
    bounds <- as.numeric(unlist(strsplit(key$legend, " - ")))
    expect_lte(min(bounds), min(widths) * case$scale)
    expect_gte(max(bounds), max(widths) * case$scale)
    expect_true(all(steps$col %in% key$col))
    marks <- drawn(rec, "points")
    hex <- function(col) grDevices::rgb(t(grDevices::col2rgb(col)), maxColorValue = 255)
    expect_false(any(hex(c(marks[[1]]$bg, marks[[2]]$bg)) %in% hex(c(key$col, steps$col))))
  }
  expect_length(drawn(record_drawing(plot(r, widths = TRUE, legend = FALSE)), "legend"), 0)
  # the default tint is one that no width class comes near (a cyan one
  # would come within 0.15 of the bluest class)
  rec <- record_drawing(plot(r, widths = TRUE, clusters = TRUE))
  classes <- grDevices::col2rgb(drawn(rec, "legend")[[1]]$col) / 255
  tinted <- grDevices::col2rgb(drawn(rec, "image")[[1]]$col[257:512]) / 255
  nearest <- apply(tinted, 2, function(t) min(apply(abs(classes - t), 2, max)))
  expect_gt(min(nearest), 0.3)
})

test_that("plot colours each step of every path by its width, with or without cracks", {
  skip_if_not(capabilities("png"))
  m <- matrix(200, 20, 40)
  m[10, 3:12] <- 40
  m[9:11, 13:24] <- 40
  m[8:12, 25:37] <- 40
  m[3, 5:30] <- 40
  cases <- list(
    widening = analysed(m, keep.image = TRUE),
    one_width = analysed(m[1:5, ]),
    single_pixel = analysed(matrix(c(200, 40, 200, 200), 2)),
    no_cracks = analysed(matrix(200, 5, 5)))
  for (name in names(cases)) {
    x <- cases[[name]]
    rec <- record_drawing(plot(x, widths = TRUE, clusters = TRUE))
    expect_false(rec$visible, label = name)
    # one segment per step, from each pixel to the next, in the cracks' order
    steps <- drawn(rec, "segments")
    walked <- Filter(function(p) length(p) > 2L, x$crackpaths)
    expect_length(steps, length(walked))
    for (k in seq_along(walked)) {
      p <- pixel_pairs(walked[[k]])
      n <- nrow(p)
      expect_identical(steps[[k]][c("x0", "y0", "x1", "y1")],
                       list(x0 = p[-n, 2], y0 = p[-n, 1], x1 = p[-1, 2], y1 = p[-1, 1]),
                       label = name)
      expect_length(steps[[k]]$col, n - 1L)
    }
    # the width classes' legend as soon as there is a width to show, then
    # the marks'
    keys <- drawn(rec, "legend")
    expect_length(keys, if (length(x$crackpaths)) 2L else 0L)
    if (length(keys)) {
      expect_identical(keys[[1]]$title, "width (pixels)")
      expect_identical(keys[[2]]$legend, c("cluster", "start", "end"))
    }
  }
  # the one-width case has a single class
  one <- drawn(record_drawing(plot(cases$one_width, widths = TRUE)), "segments")
  expect_length(unique(unlist(lapply(one, `[[`, "col"))), 1)
  expect_error(plot(cases$widening, widths = NA), "'widths' must be TRUE or FALSE")
})

test_that("plot draws the network under the paths, with or without cracks", {
  skip_if_not(capabilities("png"))
  m <- draw_strokes(matrix(200, 40, 60), list(c(20, 5, 20, 55), c(20, 30, 36, 30)), 3)
  cases <- list(
    network = list(x = measured(m), args = list(network = TRUE)),
    by_width_in_mm = list(x = measured(m), args = list(network = TRUE, widths = TRUE,
                                                      pixel_size = 0.1)),
    no_cracks = list(x = measured(matrix(200, 5, 5)), args = list(network = TRUE)))
  for (name in names(cases)) {
    x <- cases[[name]]$x
    rec <- record_drawing(do.call(plot, c(list(x), cases[[name]]$args)))
    expect_false(rec$visible, label = name)
    # every branch of the network as one line, drawn before anything else
    branches <- attr(network_table(x, 1), "pixels")
    lines <- drawn(rec, "lines")
    shown <- lapply(lines[seq_along(branches)], function(a) cbind(a$y, a$x))
    expect_identical(shown, lapply(branches, pixel_pairs), label = name)
    expect_true(all(vapply(lines[seq_along(branches)], `[[`, 0, "lwd") == 4), label = name)
    funs <- vapply(rec$calls, `[[`, "", "fun")
    if (length(branches))
      expect_lt(max(which(funs == "lines")[seq_along(branches)]),
                min(which(funs %in% c("segments", "points"))))
  }
})

test_that("bad plot arguments are refused, naming the argument", {
  kept <- analysed(three_cracks(), keep.image = TRUE)
  bad <- list(
    list(quote(plot(kept, image = matrix(0, 2, 2))), "'image' must be a numeric matrix of 5 x 7"),
    list(quote(plot(kept, clusters = NA)), "'clusters' must be TRUE or FALSE"),
    list(quote(plot(kept, widths = "yes")), "'widths' must be TRUE or FALSE"),
    list(quote(plot(kept, numbers = c(TRUE, FALSE))), "'numbers' must be TRUE or FALSE"),
    list(quote(plot(kept, axes = NA)), "'axes' must be TRUE or FALSE"),
    list(quote(plot(kept, lwd = 0)), "'lwd' must be NULL or a single positive number"),
    list(quote(plot(kept, cex = NA)), "'cex' must be NULL or a single positive number"),
    list(quote(plot(kept, marker.col = "red")), "'marker.col' must be two colours"),
    list(quote(plot(kept, unit = "mm")), "'unit' needs 'pixel_size'"),
    list(quote(plot(kept, pixel_size = 0.1, unit = 2)), "'unit' must be NULL or a single string"),
    list(quote(plot(kept, scale_bar = TRUE)), "'scale_bar' needs 'pixel_size'"),
    list(quote(plot(kept, crack = 4)), "'crack' must be NULL or the number of one crack, from 1 to 3"),
    list(quote(plot(kept, crack = 1.5)), "'crack' must be NULL or the number of one crack"),
    list(quote(plot(kept, max_numbers = -1)), "'max_numbers' must be a single whole number"),
    list(quote(plot(kept, xlim = 3)), "'xlim' must be NULL or two different finite numbers"),
    list(quote(plot(kept, ylim = c(2, NA))), "'ylim' must be NULL or two different finite numbers"),
    list(quote(plot(kept, widths = TRUE, legend = "middle")), "'legend' must be one of"),
    list(quote(plot(kept, widths = TRUE, pixel_size = -1)), "'pixel_size' must be a single positive")
  )
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  for (case in bad) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
})

test_that("the sample image's cracks are drawn as they were found", {
  skip_if_not(capabilities("png"))
  file <- system.file("extdata", "cracks.bmp", package = "quarnel")
  r <- iface_quiet(quarnel(file, threshold = 100, alpha = 0.01, beta = 0.1, minSize = 20))
  expect_length(r$crackpaths, 4)
  rec <- record_drawing(plot(r, clusters = TRUE))
  expect_identical(lapply(drawn(rec, "lines"), function(a) cbind(a$y, a$x)),
                   lapply(r$crackpaths, pixel_pairs))
  expect_identical(drawn(rec, "text")[[1]]$labels, as.character(1:4))
  # QUARNEL_PLOT_FILE keeps the picture for a look at it
  out <- Sys.getenv("QUARNEL_PLOT_FILE")
  if (nzchar(out)) {
    grDevices::png(out, 800, 640)
    plot(r, clusters = TRUE)
    grDevices::dev.off()
  }
})

test_that("every method refuses a result changed by hand, saying what is wrong", {
  r <- analysed(three_cracks(), keep.image = TRUE)
  changed <- list(
    element_removed = list(structure(unclass(r)[c("crackpaths", "cracks")], class = "quarnel",
                                     grid = attr(r, "grid"), params = attr(r, "params")),
                           "'x' must be a result of quarnel()"),
    cracks_shortened = list({ x <- r; x$cracks <- x$cracks[-1]; x },
                            "must describe the same number of cracks, not 3, 3 and 2.83333"),
    cluster_removed = list({ x <- r; x$crackclusters[[2]] <- NULL; x },
                           "must describe the same number of cracks"),
    path_as_double = list({ x <- r; x$crackpaths[[1]] <- as.double(x$crackpaths[[1]]); x },
                          "every path and cluster must be an integer vector of x, y pairs"),
    cracks_as_list = list({ x <- r; x$cracks <- as.list(x$cracks); x },
                          "\"cracks\" a double vector"),
    cracks_with_na = list({ x <- r; x$cracks[1] <- NA; x }, "\"cracks\" must hold no NA or NaN"),
    grid_lost = list({ x <- r; attr(x, "grid") <- NULL; x },
                     "its attribute \"grid\" must be the whole-number extents"),
    grid_broken = list({ x <- r; attr(x, "grid") <- c(W = 5, H = NA); x },
                       "its attribute \"grid\" must be the whole-number extents"),
    params_lost = list({ x <- r; attr(x, "params") <- NULL; x },
                       "its attribute \"params\" must be the list")
  )
  methods <- list(print = function(x) print(x), summary = function(x) summary(x),
                  as.data.frame = function(x) as.data.frame(x),
                  plot = function(x) { grDevices::pdf(NULL); on.exit(grDevices::dev.off()); plot(x) },
                  crack_widths = function(x) crack_widths(x))
  # the widths and the table read the list alone, not the attributes
  list_only <- c("as.data.frame", "crack_widths")
  for (name in names(changed)) {
    for (m in names(methods)) {
      if (m %in% list_only && name %in% c("grid_lost", "grid_broken", "params_lost") ||
          m == "plot" && name == "params_lost") {
        expect_no_error(capture.output(methods[[m]](changed[[name]][[1]])))
        next
      }
      expect_error(capture.output(methods[[m]](changed[[name]][[1]])), changed[[name]][[2]],
                   fixed = TRUE, info = paste(name, m))
    }
  }
  s <- summary(r)
  for (digits in list(NA, 0, 2.5, "3", 1:2, 23)) {
    expect_error(print(s, digits = digits), "'digits' must be a single whole number from 1 to 22",
                 fixed = TRUE, info = format(digits))
  }
  expect_identical(capture.output(print(s, digits = 2))[3],
                   "total crack length 5.8 pixels; 8 pixels in the reported clusters")
})
