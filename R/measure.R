# Measurements per crack beyond its path: the network of branches, the
# shape, the per-crack table, and exports of the clusters and paths.

branch_kinds <- c("end-end", "end-junction", "junction-junction", "loop")

# One row per branch of every crack's centre-line network.
crack_network <- function(x, pixel_size = 1) {
  check_result(x, needs = character())
  pixel_size <- check_pixel_size(pixel_size)
  network_table(x, pixel_size)
}

network_table <- function(x, pixel_size) {
  net <- .Call("quarnel_network", x$crackclusters, PACKAGE = "quarnel")
  n <- length(x$crackpaths)
  # the first and the last pixel of every branch, read off the flat vector
  flat <- unlist(net$pixels, use.names = FALSE)
  last <- cumsum(lengths(net$pixels))
  first <- last - lengths(net$pixels)
  result <- data.frame(
    crack = net$crack,
    branch = sequence(tabulate(net$crack, n)),
    start_x = flat[first + 1L], start_y = flat[first + 2L],
    end_x = flat[last - 1L], end_y = flat[last],
    length = net$length * pixel_size,
    kind = factor(branch_kinds[net$kind], levels = branch_kinds),
    mean_width = net$mean_width * pixel_size
  )
  result$median_width <- net$median_width * pixel_size
  result$max_width <- net$max_width * pixel_size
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
  data.frame(orientation = angle,
             tortuosity = ifelse(chord > 0, smooth / chord, NA_real_),
             elongation = ifelse(len > 0, len^2 / cracks[, 2L], NA_real_),
             smooth_length = smooth)
}

# The per-crack table a report is made from.
crack_table <- function(x, pixel_size = 1) {
  check_result(x, needs = "grid")
  pixel_size <- check_pixel_size(pixel_size)
  w <- crack_widths(x, pixel_size = pixel_size)
  net <- network_table(x, pixel_size)
  shape <- crack_shape(x)
  cracks <- matrix(x$cracks, ncol = 6L, byrow = TRUE)
  n <- nrow(cracks)
  data.frame(
    id = seq_len(n),
    length = cracks[, 1L] * pixel_size,
    size = as.integer(cracks[, 2L]),
    start_x = as.integer(cracks[, 3L]), start_y = as.integer(cracks[, 4L]),
    end_x = as.integer(cracks[, 5L]), end_y = as.integer(cracks[, 6L]),
    mean_width = w$mean, median_width = w$median, max_width = w$max,
    area_width = w$area_width,
    shape[c("orientation", "tortuosity", "elongation")],
    network_length = attr(net, "network_length"),
    branches = tabulate(net$crack, n),
    junctions = tabulate(attr(net, "junctions")$crack, n),
    smooth_length = shape$smooth_length * pixel_size
  )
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
  labels
}

# The paths (and the network's branches) as a long table of points, or as
# WKT text, one line per path.
crack_paths <- function(x, pixel_size = 1, branches = FALSE, wkt = FALSE) {
  check_result(x, needs = character())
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
    out <- data.frame(crack = crack, wkt = wkt_lines(xy * pixel_size, points))
    if (branches) out <- data.frame(crack = crack, branch = branch, wkt = out$wkt)
    return(out)
  }
  at <- pixel_pairs(xy)
  out <- data.frame(crack = rep.int(crack, points), step = sequence(points),
                    x = at[, 1L] * pixel_size, y = at[, 2L] * pixel_size)
  if (branches)
    out <- data.frame(out[1L], branch = rep.int(branch, points), out[-1L])
  out
}

# WKT puts the horizontal coordinate first: the column y, then the row x,
# which counts upward in read_bmp()'s layout.  One pixel is a POINT.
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
