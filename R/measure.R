# Measurements per crack beyond its path: the network of branches, the
# shape, the per-crack table, and exports of the clusters and paths.

branch_kinds <- c("end-end", "end-junction", "junction-junction", "loop")

# One row per branch of every crack's centre-line network.
crack_network <- function(x, pixel_size = 1, unit = NULL) {
  check_result(x, needs = character())
  unit <- table_unit(unit, !missing(pixel_size))
  pixel_size <- check_pixel_size(pixel_size)
  net <- network_table(x, pixel_size)
  net$start_x <- input_rows(x, net$start_x)
  net$end_x <- input_rows(x, net$end_x)
  attr(net, "junctions") <- given_junctions(x, attr(net, "junctions"), pixel_size, unit)
  as_crack_table(net, unit, pixel_size)
}

network_table <- function(x, pixel_size) {
  net <- .Call("quarnel_network", x$crackclusters, PACKAGE = "quarnel")
  net <- network_without_bridges(x, net)
  n <- length(x$crackpaths)
  # the first and the last pixel of every branch, read off the flat vector
  flat <- as.integer(unlist(net$pixels, use.names = FALSE))
  last <- cumsum(lengths(net$pixels))
  first <- last - lengths(net$pixels)
  result <- data.frame(
    crack = as.integer(net$crack),
    branch = as.integer(sequence(tabulate(net$crack, n))),
    start_x = flat[first + 1L], start_y = flat[first + 2L],
    end_x = flat[last - 1L], end_y = flat[last],
    length = as.double(net$length) * pixel_size,
    length_px = as.double(net$length),
    kind = factor(branch_kinds[net$kind], levels = branch_kinds),
    with_px(list(mean_width = net$mean_width, median_width = net$median_width,
                 max_width = net$max_width), pixel_size)
  )
  attr(result, "pixels") <- net$pixels
  attr(result, "junctions") <- junction_table(net$junctions, pixel_size)
  attr(result, "network_length") <- sum_by(result$length, result$crack, n)
  result
}

# The sums of v over the groups 1..n (0 for a group without elements).
sum_by <- function(v, group, n) {
  out <- numeric(n)
  if (length(v)) {
    s <- rowsum(v, group, reorder = FALSE)
    out[as.integer(rownames(s))] <- s[, 1L]
  }
  out
}

# Orientation, tortuosity and elongation of every crack, from its path,
# computed for all cracks at once.
crack_shape <- function(x) {
  paths <- x$crackpaths
  n <- length(paths)
  cracks <- matrix(x$cracks, ncol = 6L, byrow = TRUE)
  len <- cracks[, 1L]
  points <- lengths(paths) %/% 2L
  # the principal axis of the cluster's pixels: a wide crack's path runs
  # corner to corner and would tilt it
  angle <- principal_axis(x$crackclusters)
  angle[points < 2L] <- NA_real_
  # the path moved onto the network's centre line, whose route does not cut
  # a wide crack's bends nor hook into its corners
  centre <- .Call("quarnel_centre_paths", paths, x$crackclusters, PACKAGE = "quarnel")
  smooth <- smooth_path(centre, smoothing_half(cracks))
  chord <- smooth$chord
  smooth <- smooth$length
  data.frame(orientation = as.double(angle),
             tortuosity = as.double(ifelse(chord > 0, smooth / chord, NA_real_)),
             elongation = as.double(ifelse(len > 0, len^2 / cracks[, 2L], NA_real_)),
             smooth_length = as.double(smooth))
}

# The per-crack table a report is made from.
crack_table <- function(x, pixel_size = 1, unit = NULL) {
  check_result(x, needs = "grid")
  unit <- table_unit(unit, !missing(pixel_size))
  pixel_size <- check_pixel_size(pixel_size)
  w <- crack_widths(x)
  net <- network_table(x, 1)
  shape <- crack_shape(x)
  cracks <- matrix(x$cracks, ncol = 6L, byrow = TRUE)
  n <- nrow(cracks)
  measures <- function(...) data.frame(with_px(list(...), pixel_size))
  out <- data.frame(
    crack = seq_len(n),
    measures(length = cracks[, 1L]),
    size = as.integer(cracks[, 2L]),
    start_x = input_rows(x, as.integer(cracks[, 3L])), start_y = as.integer(cracks[, 4L]),
    end_x = input_rows(x, as.integer(cracks[, 5L])), end_y = as.integer(cracks[, 6L]),
    measures(mean_width = w$mean_width_px, median_width = w$median_width_px,
             max_width = w$max_width_px, area_width = w$area_width_px),
    shape[c("orientation", "tortuosity", "elongation")],
    measures(network_length = attr(net, "network_length")),
    branches = tabulate(net$crack, n),
    junctions = tabulate(attr(net, "junctions")$crack, n),
    measures(smooth_length = shape$smooth_length)
  )
  as_crack_table(out, unit, pixel_size)
}

# 0 outside the clusters, k inside cluster k, in the image's layout.
crack_labels <- function(x) {
  check_result(x, needs = "grid")
  g <- attr(x, "grid")
  clusters <- x$crackclusters
  if (is.null(g)) {
    xy <- unlist(clusters, use.names = FALSE)
    at <- pixel_pairs(xy)
    g <- c(W = max(0L, at[, 1L]), H = max(0L, at[, 2L]))
  }
  labels <- matrix(0L, g[["W"]], g[["H"]])
  xy <- unlist(clusters, use.names = FALSE)
  if (length(xy)) {
    at <- pixel_pairs(xy)
    if (anyNA(at) || any(at < 1L) || any(at[, 1L] > nrow(labels)) ||
        any(at[, 2L] > ncol(labels)))
      stop("'x' is not a well-formed \"quarnel\" result: a cluster pixel lies outside its grid",
           call. = FALSE)
    labels[at] <- rep.int(seq_along(clusters), lengths(clusters) %/% 2L)
  }
  # in the layout of the image as it was given
  if (identical(attr(x, "origin"), "top")) labels <- flip_rows(labels)
  labels
}

# The paths (and the network's branches) as a long table of points, or as
# WKT text, one line per path.
crack_paths <- function(x, pixel_size = 1, branches = FALSE, wkt = FALSE, unit = NULL) {
  check_result(x, needs = character())
  unit <- table_unit(unit, !missing(pixel_size))
  pixel_size <- check_pixel_size(pixel_size)
  check_flag(branches, "branches")
  check_flag(wkt, "wkt")
  lines <- x$crackpaths
  crack <- seq_along(lines)
  branch <- integer(length(lines))
  if (branches) {
    net <- .Call("quarnel_network", x$crackclusters, PACKAGE = "quarnel")
    # each crack's path (branch 0) first, then its branches in order
    branch <- c(branch, sequence(tabulate(net$crack, length(lines))))
    crack <- c(crack, net$crack)
    order <- order(crack, branch)
    lines <- c(lines, net$pixels)[order]
    branch <- branch[order]
    crack <- crack[order]
  }
  points <- lengths(lines) %/% 2L
  xy <- unlist(lines, use.names = FALSE)
  if (wkt) {
    out <- data.frame(crack = as.integer(crack), wkt = wkt_lines(xy * pixel_size, points))
    if (branches) out <- data.frame(crack = crack, branch = branch, wkt = out$wkt)
    return(as_crack_table(out, unit, pixel_size))
  }
  at <- pixel_pairs(xy)
  # x and y: the row and column of the image as given; px and py: the
  # picture's coordinates, to the right and upward
  out <- data.frame(crack = as.integer(rep.int(crack, points)),
                    step = as.integer(sequence(points)),
                    x = as.double(input_rows(x, at[, 1L])) * pixel_size,
                    y = as.double(at[, 2L]) * pixel_size,
                    px = as.double(at[, 2L]) * pixel_size,
                    py = as.double(at[, 1L]) * pixel_size)
  if (branches)
    out <- data.frame(out[1L], branch = rep.int(branch, points), out[-1L])
  as_crack_table(out, unit, pixel_size)
}

# WKT puts the picture's coordinates, px and py of crack_paths(), first
# the column, then the row counted upward: a vertex is the centre of its
# pixel, and pixel (row i from the bottom, column j) has its centre at
# (j, i), so the picture covers 0.5 to H + 0.5 by 0.5 to W + 0.5.  One
# pixel is a POINT.
wkt_lines <- function(xy, points) {
  # paste() of no coordinates gives one empty string, not none
  if (!length(points)) return(character(0))
  at <- pixel_pairs(xy)
  text <- paste(format_coord(at[, 2L]), format_coord(at[, 1L]))
  group <- rep.int(seq_along(points), points)
  joined <- vapply(split(text, factor(group, seq_along(points))), paste, character(1),
                   collapse = ", ")
  ifelse(points > 1L, sprintf("LINESTRING (%s)", joined), sprintf("POINT (%s)", joined))
}

format_coord <- function(v) as.character(v)
