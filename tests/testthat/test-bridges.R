# Bridges between the default detector's fragments (R/bridges.R).

# A dark line two pixels wide across grain (120, sd 4), cut where `gaps`
# are by grain barely darker than the surface; `second` adds a parallel
# line `apart` rows further on, cut elsewhere.
gapped_line <- function(gaps, second = FALSE, apart = 12L, gap_value = 114, cols = 150L) {
  with_seed(1L, {
    m <- matrix(120 + round(stats::rnorm(80 * cols, 0, 4)), 80, cols)
    faint <- function(m, rows, cols) {
      m[rows, cols] <- gap_value + round(stats::rnorm(length(rows) * length(cols), 0, 4))
      m
    }
    m[50:51, 10:(cols - 10)] <- 60
    for (g in gaps) m <- faint(m, 50:51, g)
    if (second) {
      rows <- 50:51 + apart
      m[rows, 10:140] <- 60
      m <- faint(m, rows, c(60:69, 110:119))
    }
    m
  })
}

# each with its number of cracks, and whether bridges made them fewer
bridge_cases <- list(
  list(what = "a line cut by faint gaps is one crack", image = gapped_line(list(40:49, 90:99)),
       cracks = 1L, joined = TRUE),
  list(what = "two close parallel cracks stay two",
       image = gapped_line(list(40:49, 90:99), second = TRUE), cracks = 2L, joined = TRUE),
  list(what = "a gap too wide for the width is not bridged",
       image = gapped_line(list(45:114), cols = 170L, gap_value = 118), cracks = 2L,
       joined = FALSE)
)

test_that("fragments are bridged where their ends point at each other, and only there", {
  for (case in bridge_cases) {
    on <- quarnel(case$image, quiet = TRUE)
    off <- quarnel(case$image, quiet = TRUE, bridge = FALSE)
    expect_length(on$crackpaths, case$cracks)
    if (case$joined) expect_gt(length(off$crackpaths), case$cracks)
    else expect_length(off$crackpaths, case$cracks)
    expect_null(attr(off, "bridged"))
    b <- attr(on, "bridged")
    expect_type(b, "list")
    expect_length(b, length(on$crackpaths))
    expect_identical(sum(lengths(b)) > 0L, case$joined, info = case$what)
    expect_identical(attr(on, "detector")$bridged_pixels, sum(lengths(b)) %/% 2L)
    # every bridged pixel is a pixel of its crack's cluster, lowered below the
    # threshold in the returned image, and above it in the unbridged one
    for (k in seq_along(b)) {
      expect_true(is.integer(b[[k]]) && length(b[[k]]) %% 2L == 0L)
      at <- matrix(b[[k]], ncol = 2L, byrow = TRUE)
      cluster <- matrix(on$crackclusters[[k]], ncol = 2L, byrow = TRUE)
      expect_true(all(paste(at[, 1], at[, 2]) %in% paste(cluster[, 1], cluster[, 2])))
      expect_true(all(attr(on, "image")[at] < attr(on, "params")$threshold))
      expect_true(all(attr(off, "image")[at] >= attr(off, "params")$threshold))
    }
  }
})

test_that("the gap too wide is refused for its length, not its grey values", {
  d <- ridge_detector(bridge_cases[[3]]$image)
  joined <- function(...)
    length(bridge_fragments(d$image, d$threshold, bridge_cases[[3]]$image, d$detector$scale,
                            bridge_settings(...))$bridged) > 0L
  expect_false(joined())
  expect_true(joined(gap_width = 40))
  # the gap's limit follows the width: not a fixed count of pixels
  expect_true(joined(gap_scale = 0, gap_width = 30))
  expect_false(joined(gap_scale = 0, gap_width = 10))
})

test_that("the returned image and threshold reproduce a bridged result", {
  r <- quarnel(bridge_cases[[1]]$image, quiet = TRUE)
  expect_gt(sum(lengths(attr(r, "bridged"))), 0L)
  again <- quarnel(attr(r, "image"), threshold = attr(r, "params")$threshold, quiet = TRUE)
  expect_identical(unclass(again)[c("crackpaths", "cracks", "crackclusters")],
                   unclass(r)[c("crackpaths", "cracks", "crackclusters")])
  # and on a picture given with its top row first
  image <- bridge_cases[[1]]$image
  top <- quarnel(image[rev(seq_len(nrow(image))), ], origin = "top", quiet = TRUE)
  expect_identical(unclass(top)[1:3], unclass(r)[1:3])
  expect_identical(attr(top, "bridged"), attr(r, "bridged"))
})

test_that("bridged pixels count in lengths and in no width", {
  image <- bridge_cases[[1]]$image
  on <- quarnel(image, quiet = TRUE)
  off <- quarnel(image, quiet = TRUE, bridge = FALSE)
  w_on <- crack_widths(on)
  w_off <- crack_widths(off)
  fragments <- sum(w_off$mean_width * w_off$length) / sum(w_off$length)
  expect_lt(abs(w_on$mean_width / fragments - 1), 0.05)
  expect_lt(abs(w_on$area_width / (sum(w_off$area_width * w_off$length) / sum(w_off$length)) - 1),
            0.05)
  # the length spans the gaps
  expect_gt(w_on$length, sum(w_off$length))
  # NA at the path's bridged pixels, measured elsewhere
  path <- matrix(on$crackpaths[[1]], ncol = 2L, byrow = TRUE)
  bridged <- matrix(attr(on, "bridged")[[1]], ncol = 2L, byrow = TRUE)
  on_bridge <- paste(path[, 1], path[, 2]) %in% paste(bridged[, 1], bridged[, 2])
  profile <- attr(w_on, "profiles")[[1]]
  expect_true(any(on_bridge))
  expect_identical(is.na(profile), on_bridge)
  expect_lt(max(profile, na.rm = TRUE), max(w_off$max_width) + 1e-9)
  # the network's branches and the crack table leave them out too
  net <- crack_network(on)
  net_off <- crack_network(off)
  expect_lt(abs(weighted.mean(net$mean_width, net$length) /
                  weighted.mean(net_off$mean_width, net_off$length) - 1), 0.05)
  tab <- crack_table(on)
  expect_equal(tab$mean_width, w_on$mean_width)
  expect_equal(tab$length, w_on$length)
  expect_equal(crack_widths(on, method = "thickness")$mean_width,
               weighted.mean(crack_widths(off, method = "thickness")$mean_width, w_off$length),
               tolerance = 0.05)
})

test_that("a bridged crack's network may cross its pores", {
  # a band five pixels wide with a one-pixel pore, which the network's centre
  # line crosses; one pixel at the band's end stands for a bridge
  mask <- matrix(FALSE, 9, 40)
  mask[3:7, 3:38] <- TRUE
  mask[5, 20] <- FALSE
  r <- quarnel(mask, quiet = TRUE)
  attr(r, "bridged") <- list(c(5L, 38L))
  net <- crack_network(r)
  pore <- 5 + 20 * 2^20
  expect_true(any(vapply(attr(net, "pixels"), function(p) pore %in% pixel_keys(p), TRUE)))
  expect_true(all(is.finite(net$mean_width)))
  # the crack's own widths never meet the pore: its path stays in the cluster
  expect_true(is.finite(crack_widths(r)$mean_width))
})

test_that("plot() draws the bridges, also of one crack", {
  r <- quarnel(bridge_cases[[1]]$image, quiet = TRUE)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_silent(plot(r))
  expect_silent(plot(r, crack = 1, widths = TRUE))
  expect_silent(plot(r, network = TRUE, widths = TRUE))
})

test_that("'bridge' must be TRUE or FALSE", {
  expect_error(quarnel(bridge_cases[[1]]$image, bridge = NA, quiet = TRUE), "'bridge'")
  expect_error(quarnel(bridge_cases[[1]]$image, bridge = "yes", quiet = TRUE), "'bridge'")
})

test_that("the bridge search goes round other cracks and checks its arguments", {
  # a 9 x 9 grid, costs 1; fragment 1 at (2, 5), fragment 2 at (8, 5), and
  # fragment 3 a wall across column 5 with a hole at its top rows
  cost <- rep(1, 81)
  labels <- matrix(0L, 9, 9)
  labels[2, 5] <- 1L
  labels[8, 5] <- 2L
  labels[5, 1:6] <- 3L
  path <- function(group = 1:3, box = c(1L, 1L, 9L, 9L))
    .Call("quarnel_bridge_path", cost, 9L, as.vector(labels), as.integer(group),
          c(2L, 5L, 8L, 5L), as.integer(box), PACKAGE = "quarnel")
  got <- path()
  xy <- matrix(got$path, ncol = 2L, byrow = TRUE)
  expect_identical(xy[1, ], c(2L, 5L))
  expect_identical(xy[nrow(xy), ], c(8L, 5L))
  # never on the wall nor next to it
  expect_true(all(abs(xy[, 1] - 5L) >= 2L | xy[, 2] >= 8L))
  expect_true(is.finite(got$cost))
  # the wall in one of the two groups is no obstacle: the straight line
  straight <- path(group = c(1L, 2L, 1L))
  expect_identical(length(straight$path), 14L)
  expect_equal(straight$cost, 6)
  # a box that leaves no way round: no path
  none <- path(box = c(1L, 1L, 9L, 7L))
  expect_length(none$path, 0L)
  expect_identical(none$cost, Inf)
  expect_error(.Call("quarnel_bridge_path", cost, 9L, as.vector(labels), 1:2,
                     c(2L, 5L, 8L, 5L), c(1L, 1L, 9L, 9L), PACKAGE = "quarnel"), "'labels'")
  expect_error(.Call("quarnel_bridge_path", -cost, 9L, as.vector(labels), 1:3,
                     c(2L, 5L, 8L, 5L), c(1L, 1L, 9L, 9L), PACKAGE = "quarnel"), "'cost'")
  expect_error(.Call("quarnel_bridge_path", cost, 9L, as.vector(labels), 1:3,
                     c(0L, 5L, 8L, 5L), c(1L, 1L, 9L, 9L), PACKAGE = "quarnel"), "'ends'")
  expect_error(.Call("quarnel_bridge_path", cost, 9L, as.vector(labels), 1:3,
                     c(2L, 5L, 8L), c(1L, 1L, 9L, 9L), PACKAGE = "quarnel"), "'ends'")
})

test_that("a bridge's box, cut out of the grid, gives the whole grid's path and minima", {
  # evidence with ties (many equal costs), a missing value and three
  # fragments; boxes inside the grid and against each of its edges
  with_seed(22L, {
    image <- matrix(sample(c(40, 80, 80, 80, 120), 14 * 11, replace = TRUE), 14, 11)
    photo <- matrix(sample(0:255, 14 * 11, replace = TRUE), 14, 11)
  })
  image[6, 4] <- NA
  photo[3, 9] <- NA
  labels <- matrix(0L, 14, 11)
  labels[2:3, 2] <- 1L
  labels[12:13, 10] <- 2L
  labels[7, 5:8] <- 3L
  # a foreign pixel just outside two of the boxes, closing its neighbours inside
  labels[14, 6] <- 3L
  labels[5, 1] <- 3L
  group <- 1:3
  level <- 80
  whole <- pmin(ifelse(is.finite(image), image, level) / level, 1)^2
  minima <- local_minimum(matrix(as.double(photo), 14))
  boxes <- list(c(1L, 1L, 14L, 11L), c(2L, 2L, 13L, 10L), c(1L, 2L, 13L, 11L),
                c(2L, 1L, 14L, 10L), c(3L, 2L, 12L, 10L))
  for (box in boxes) {
    ends <- c(box[1L], 2L, box[3L], 10L)
    labels[ends[1L], 2L] <- 1L
    labels[ends[3L], 10L] <- 2L
    full <- .Call("quarnel_bridge_path", as.vector(whole), 14L, as.vector(labels), group,
                  ends, box, PACKAGE = "quarnel")
    cut <- bridge_search(image, level, as.vector(labels), group, ends, box)
    expect_identical(cut, if (length(full$path)) pixel_pairs(full$path), info = toString(box))
    expect_identical(box_minimum(photo, box), minima[box[1L]:box[3L], box[2L]:box[4L]],
                     info = toString(box))
  }
  expect_identical(box_indices(c(2L, 3L, 3L, 4L), 14L), c(30L, 31L, 44L, 45L))
  expect_identical(grown_box(c(1L, 2L, 14L, 10L), 1L, 14L, 11L), c(1L, 1L, 14L, 11L))
})
