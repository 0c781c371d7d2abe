# Bridges: a faint stretch of a few pixels, or one pixel a little too
# bright, splits a crack into fragments that the analysis reports as cracks
# of their own.  Fragments whose ends point at each other are joined here,
# before the analysis runs, by the least-cost path through the gap on the
# detector's evidence (native, quarnel_bridge_path: a Dijkstra search in a
# small box around the two ends).  A bridge is taken only where
#
#   - the gap it spans is no longer than the fragments' width and the
#     image's scale allow (bridge_settings(): multiples of the wider
#     fragment's width and of the detector's scale unit, never pixels),
#   - its pixels stay darker in the photo than the surface around them,
#   - it neither crosses nor touches another crack (the search's closed
#     pixels), so that it joins exactly its two fragments.
#
# The bridged pixels are lowered just below the threshold in the evidence
# image, so that the analysis finds the joined fragments as one cluster and
# the image with the threshold reproduces the result.  Their positions go
# into attr(x, "bridged"), per crack, so that the widths can leave them out.

# The settings, chosen on the odd-numbered road photos (bench/bridges.R;
# gaps there are up to about 60 px on photos of 320 px):
# the longest gap as gap_width times the wider fragment's width plus
# gap_scale times the scale unit; the angle in degrees by which the corridor
# ahead of an end (the wider fragment's width across) widens with the gap; how much darker than the
# surface (in its robust spreads) the bridge must be on average, and the
# share of its pixels that must lie below the surface's median; and the
# longest detour of the path against the straight gap, and the largest
# angle between the end's direction and the way the path crosses the gap.
bridge_settings <- function(gap_width = 8, gap_scale = 30, angle = 40, darker = 0,
                            below_share = 0.5, detour = 1.8, turn = 60)
  list(gap_width = gap_width, gap_scale = gap_scale, angle = angle, darker = darker,
       below_share = below_share, detour = detour, turn = turn)

# Joins the fragments of `image` (the pixels below `threshold`) where a bridge
# is good; `photo` is the picture in the same layout, `scale` the detector's
# scale unit in pixels.  Returns list(image, bridged): the image with the
# bridged pixels lowered below the threshold, and their linear indices.
# Beside the image and the photo, a camera-size call holds the fragments'
# labels only: the costs, the photo's local minima and the crack mask are
# made per pair, on the box its search stays in.
bridge_fragments <- function(image, threshold, photo = image, scale = 1,
                             settings = bridge_settings()) {
  none <- list(image = image, bridged = integer())
  if (!is.finite(threshold) || length(dim(image)) != 2L || min(dim(image)) < 2L) return(none)
  rows <- nrow(image)
  # (NA compares as NA, which is no member of a component)
  labels <- .Call("quarnel_components", image < threshold, rows, PACKAGE = "quarnel")
  at <- which(labels > 0L)
  # the comparisons' logical grids are garbage now
  collect_garbage(length(labels))
  if (length(at) < 2L) return(none)
  x <- (at - 1L) %% rows + 1L
  y <- (at - 1L) %/% rows + 1L
  # (given the crack pixels' labels, not the grid: a grid seen by the
  # closures there would count as shared, and be copied when bridged)
  ends <- fragment_ends(labels[at], at, rows)
  if (is.null(ends)) return(none)
  width <- tapply(ends$width, ends$label, `[`, 1L)
  widths <- numeric(max(labels[at]))
  widths[as.integer(names(width))] <- width
  pairs <- candidate_pairs(ends, x, y, labels[at], widths, scale, settings)
  rm(x, y, at)
  # (and so are the fragments' pixel lists)
  collect_garbage(length(labels))
  if (!nrow(pairs)) return(none)

  level <- sample_median(if (all_finite(image)) image else image[is.finite(image)])
  if (!(level > 0)) return(none)
  if (is.null(dim(photo))) photo <- matrix(photo, rows)
  group <- seq_len(length(widths))
  used <- logical(nrow(ends))
  bridged <- integer()
  for (k in seq_len(nrow(pairs))) {
    i <- pairs$i[k]
    if (used[i]) next
    a <- ends[i, ]
    b <- list(x = pairs$gx[k], y = pairs$gy[k])
    b$label <- labels[b$x + (b$y - 1L) * rows]
    if (group[a$label] == group[b$label]) next
    pad <- ceiling(pairs$gap[k] / 2) + 2L
    box <- as.integer(c(min(a$x, b$x) - pad, min(a$y, b$y) - pad,
                        max(a$x, b$x) + pad, max(a$y, b$y) + pad))
    box <- pmax(box, 1L)
    box[3L] <- min(box[3L], rows)
    box[4L] <- min(box[4L], ncol(image))
    xy <- bridge_search(image, level, labels, group, c(a$x, a$y, b$x, b$y), box)
    # a wide box leaves some grids of its size behind: collected before the
    # next one, they never pile up on a large photo
    if (prod(box[3:4] - box[1:2] + 1) >= 2^16) collect_garbage(length(labels), full = FALSE)
    if (is.null(xy)) next
    at <- xy[, 1L] + (xy[, 2L] - 1L) * rows
    gap <- labels[at] == 0L
    if (!any(gap)) next
    if (!bridge_holds(xy, gap, max(pairs$limit[k], 1), c(a$ux, a$uy), box, photo, image,
                      threshold, settings)) next
    labels[at[gap]] <- a$label
    group[group == group[b$label]] <- group[a$label]
    # the other fragment's end there is spent too
    used[i] <- TRUE
    used[ends$label == b$label & abs(ends$x - b$x) + abs(ends$y - b$y) <= 2 * ends$width] <- TRUE
    bridged <- c(bridged, at[gap])
  }
  rm(labels)
  # the image is copied below: nothing else of this stage is left by then
  collect_garbage(length(image))
  if (length(bridged))
    image[bridged] <- threshold - threshold_margin(threshold)
  list(image = image, bridged = sort(unique(bridged)))
}

# The box (x0, y0, x1, y1, 1-based, inclusive) grown by `by` pixels on
# every side within a grid of `rows` x `cols`.
grown_box <- function(box, by, rows, cols) {
  c(max(box[1L] - by, 1L), max(box[2L] - by, 1L),
    min(box[3L] + by, rows), min(box[4L] + by, cols))
}

# The linear indices of a box's pixels on a grid of `rows` rows, column by
# column: the box as a grid of its own (a plain vector, which indexes a
# matrix linearly whatever the box's shape).
box_indices <- function(box, rows) {
  as.vector(outer(box[1L]:box[3L], (box[2L]:box[4L] - 1L) * rows, `+`))
}

# The least-cost path from the end (ends[1], ends[2]) to the pixel
# (ends[3], ends[4]) inside `box`, as 1-based x, y pairs of the whole grid
# (NULL when there is none).  The search runs on the box and the ring of
# pixels round it (where it looks for other cracks), cut out as a grid of
# their own: dark evidence is cheap, and the square widens the gap between
# a faint line and the plain surface.  The cut keeps every pixel's order,
# so the ties fall as on the whole grid.
bridge_search <- function(image, level, labels, group, ends, box) {
  rows <- nrow(image)
  cut <- grown_box(box, 1L, rows, ncol(image))
  at <- box_indices(cut, rows)
  evidence <- image[at]
  cost <- pmin(ifelse(is.finite(evidence), evidence, level) / level, 1)^2
  shift <- as.integer(cut[1:2] - 1L)
  found <- .Call("quarnel_bridge_path", as.double(cost), cut[3L] - cut[1L] + 1L, labels[at], group,
                 as.integer(ends - shift), as.integer(box - shift), PACKAGE = "quarnel")
  if (!length(found$path)) return(NULL)
  xy <- pixel_pairs(found$path)
  xy[, 1L] <- xy[, 1L] + shift[1L]
  xy[, 2L] <- xy[, 2L] + shift[2L]
  xy
}

# Whether the path's gap is short enough and dark enough: its stretch from
# the last fragment pixel before the gap to the first after it is at most
# `limit` long and at most `detour` times the straight line, runs on the
# whole the way the end points (`aim`, NA: any way), and its pixels
# are darker than the surface in the box (the photo's pixels there that are
# no crack's of `image` at `threshold`; both in their 3 x 3 minimum).
bridge_holds <- function(xy, gap, limit, aim, box, photo, image, threshold, settings) {
  span <- range(which(gap))
  span <- max(1L, span[1L] - 1L):min(nrow(xy), span[2L] + 1L)
  stretch <- xy[span, , drop = FALSE]
  steps <- sum(sqrt(rowSums(diff(stretch)^2)))
  chord <- stretch[nrow(stretch), ] - stretch[1L, ]
  straight <- sqrt(sum(chord^2))
  if (steps > limit || steps > settings$detour * max(straight, 1)) return(FALSE)
  # the gap is crossed the way the end points, not sideways
  if (!anyNA(aim) && straight >= 2 && sum(aim * chord) < straight * cos(settings$turn * pi / 180))
    return(FALSE)
  window <- box_minimum(photo, box)
  evidence <- image[box_indices(box, nrow(image))]
  plain <- window[!(!is.na(evidence) & evidence < threshold)]
  plain <- plain[is.finite(plain)]
  if (length(plain) < 8L) return(FALSE)
  spread <- robust_spread(plain)
  grey <- window[cbind(xy[gap, 1L] - box[1L] + 1L, xy[gap, 2L] - box[2L] + 1L)]
  if (anyNA(grey)) return(FALSE)
  mean(grey) <= spread$centre - settings$darker * spread$scale &&
    mean(grey < spread$centre) >= settings$below_share
}

# local_minimum() of the photo on the box, from the box and the ring of
# pixels round it: the values the whole photo's minimum has there.
box_minimum <- function(photo, box) {
  cut <- grown_box(box, 1L, nrow(photo), ncol(photo))
  m <- local_minimum(matrix(as.double(photo[cut[1L]:cut[3L], cut[2L]:cut[4L]]),
                            cut[3L] - cut[1L] + 1L))
  m[(box[1L]:box[3L]) - cut[1L] + 1L, (box[2L]:box[4L]) - cut[2L] + 1L, drop = FALSE]
}

# The darkest grey value of each pixel's 3 x 3 square: a bridge is judged
# on it (and so is the surface it is compared with), so that a crack's line
# that runs a pixel beside the path, or one pixel a little too bright, still
# reads as dark.
local_minimum <- function(m) {
  r <- nrow(m)
  c <- ncol(m)
  out <- m
  for (dx in -1:1) for (dy in -1:1) {
    if (dx == 0 && dy == 0) next
    sr <- max(1, 1 - dx):min(r, r - dx)
    sc <- max(1, 1 - dy):min(c, c - dy)
    out[sr, sc] <- pmin(out[sr, sc], m[sr + dx, sc + dy], na.rm = TRUE)
  }
  out
}

# Every fragment's ends (from the labels `lab` of the crack pixels at the
# linear indices `at`): the end points of its skeleton (a fragment of one
# skeleton pixel is an end without a direction), each with the fragment's
# label, its width (pixels over skeleton pixels) and the unit direction in
# which the fragment runs out there (NA when too short to tell).
fragment_ends <- function(lab, at, rows) {
  o <- order(lab)
  size <- tabulate(lab)
  # the fragments' pixels as x, y pairs, fragment after fragment: each
  # fragment's share cut out of one vector (labels run from 1 without gaps)
  xy <- as.integer(rbind((at[o] - 1L) %% rows + 1L, (at[o] - 1L) %/% rows + 1L))
  rm(lab, o)
  last <- 2 * cumsum(as.double(size))
  clusters <- lapply(seq_along(size), function(k)
    xy[seq.int(last[k] - 2 * size[k] + 1, length.out = 2L * size[k])])
  rm(xy)
  skeletons <- .Call("quarnel_skeleton", clusters, PACKAGE = "quarnel")
  out <- lapply(seq_along(skeletons), function(k) {
    s <- pixel_pairs(skeletons[[k]])
    pixels <- pixel_pairs(clusters[[k]])
    if (!nrow(s)) s <- pixels[1L, , drop = FALSE]
    # a large fragment's vectors go before the next one's are made
    if (size[k] >= 2^16) on.exit(invisible(gc(full = FALSE)))
    skeleton_ends(s, pixels, k, size[k] / nrow(s))
  })
  rm(clusters, skeletons)
  if (length(at) >= 2^18) invisible(gc())
  out <- out[lengths(out) > 0L]
  if (!length(out)) return(NULL)
  # one data frame for all, its columns joined (a frame per fragment would
  # cost a fragment's worth of attributes each)
  column <- function(name) unlist(lapply(out, `[[`, name), use.names = FALSE)
  data.frame(label = column("label"), x = column("x"), y = column("y"),
             width = column("width"), ux = column("ux"), uy = column("uy"))
}

# The end points of a skeleton `s` (pixels with one neighbour or none), each
# with the direction in which the fragment's `pixels` run out there: the
# principal axis of its pixels within three widths, turned away from their
# mean (as columns label, x, y, width, ux, uy).  Thinning leaves a short
# spur at each corner of a blunt end; of ends closer together than one and
# a half widths only the one reaching furthest out is kept.
skeleton_ends <- function(s, pixels, label, width) {
  key <- s[, 1L] + s[, 2L] * 2^20
  neighbours <- integer(nrow(s))
  for (dx in -1:1) for (dy in -1:1) {
    if (dx == 0 && dy == 0) next
    neighbours <- neighbours + ((s[, 1L] + dx) + (s[, 2L] + dy) * 2^20) %in% key
  }
  end <- which(neighbours <= 1L)
  if (!length(end)) return(NULL)
  reach <- max(4, 3 * width)
  # the pixels come column by column (y never falls), so an end looks only
  # at the rows of its band of columns
  # (as doubles, which findInterval() would otherwise make anew per end)
  column <- as.double(pixels[, 2L])
  found <- t(vapply(end, function(e) {
    band <- seq.int(findInterval(s[e, 2L] - reach, column, left.open = TRUE) + 1L,
                    findInterval(s[e, 2L] + reach, column))
    band <- pixels[band, , drop = FALSE]
    d <- sqrt((band[, 1L] - s[e, 1L])^2 + (band[, 2L] - s[e, 2L])^2)
    near <- band[d <= reach, , drop = FALSE]
    centre <- colMeans(near)
    v <- s[e, ] - centre
    len <- sqrt(sum(v^2))
    if (nrow(near) < 3L || len < 0.5) return(c(NA_real_, NA_real_, 0))
    # the local axis, turned outward
    axis <- eigen(stats::cov(near), symmetric = TRUE)$vectors[, 1L]
    if (sum(axis * v) < 0) axis <- -axis
    c(axis, len)
  }, numeric(3)))
  keep <- rep(TRUE, length(end))
  for (a in order(-found[, 3L])) {
    if (!keep[a]) next
    close <- sqrt((s[end, 1L] - s[end[a], 1L])^2 + (s[end, 2L] - s[end[a], 2L])^2) <= 1.5 * width
    close[a] <- FALSE
    keep[close] <- FALSE
  }
  list(label = rep(label, sum(keep)), x = s[end, 1L][keep], y = s[end, 2L][keep],
       width = rep(width, sum(keep)), ux = found[, 1L][keep], uy = found[, 2L][keep])
}

# The candidate bridges, the most promising first (the shorter and the
# better aimed): from each end to the nearest pixel of every other fragment
# that lies ahead of it, within the angle and the gap the two widths allow,
# at an end of that fragment which points back (with the fragments' pixel
# positions `x`, `y` and labels `lab`).  A fragment that
# comes closer than half the wider one's width is a candidate from any
# angle: there the end's direction is mostly noise.
candidate_pairs <- function(ends, x, y, lab, width, scale, settings) {
  empty <- data.frame(i = integer(), gx = integer(), gy = integer(), gap = double(),
                      limit = double(), key = double())
  if (is.null(ends) || !nrow(ends)) return(empty)
  angle <- settings$angle * pi / 180
  # the pixels sorted by x, so that each end looks only at its strip
  o <- order(x)
  x <- x[o]
  y <- y[o]
  lab <- lab[o]
  # findInterval() reads doubles: converted once here, not per end
  sorted <- as.double(x)
  out <- lapply(seq_len(nrow(ends)), function(i) {
    e <- ends[i, ]
    reach <- settings$gap_width * max(width) + settings$gap_scale * scale + e$width
    first <- findInterval(e$x - reach, sorted, left.open = TRUE)
    strip <- seq.int(first + 1L, length.out = findInterval(e$x + reach, sorted) - first)
    near <- strip[abs(y[strip] - e$y) <= reach & lab[strip] != e$label]
    if (!length(near)) return(NULL)
    vx <- x[near] - e$x
    vy <- y[near] - e$y
    gap <- sqrt(vx^2 + vy^2)
    other <- lab[near]
    wider <- pmax(e$width, width[other])
    limit <- settings$gap_width * wider + settings$gap_scale * scale
    # ahead of the end, and within a corridor round its line that is the
    # crack's width across and widens with the gap by the angle
    if (is.na(e$ux)) {
      aim <- rep(1, length(gap))
      ahead <- rep(TRUE, length(gap))
    } else {
      aim <- (e$ux * vx + e$uy * vy) / gap
      ahead <- aim > 0 & abs(e$ux * vy - e$uy * vx) <= wider / 2 + gap * sin(angle)
    }
    ok <- gap <= limit + e$width / 2 & (ahead | gap <= wider / 2)
    if (!any(ok)) return(NULL)
    # the pixel must lie at an end of the other fragment that points back
    for (label in unique(other[ok])) {
      here <- which(ok & other == label)
      ok[here] <- points_back(ends[ends$label == label, , drop = FALSE], x[near[here]],
                              y[near[here]], e, wider[here[1L]], angle)
    }
    if (!any(ok)) return(NULL)
    key <- gap * (2 - pmax(aim, 0))
    cand <- data.frame(i = i, gx = x[near][ok], gy = y[near][ok], gap = gap[ok],
                       limit = limit[ok], key = key[ok], other = other[ok])
    cand <- cand[order(cand$key), , drop = FALSE]
    cand[!duplicated(cand$other), setdiff(names(cand), "other"), drop = FALSE]
  })
  out <- do.call(rbind, out)
  if (is.null(out)) return(empty)
  out[order(out$key, out$i), , drop = FALSE]
}

# Which of the pixels (px, py) of one fragment lie at one of its `mine` ends
# (within one and a half widths of it) whose direction points back at the
# end `e` within the corridor (or has no direction, or is that close).
points_back <- function(mine, px, py, e, wider, angle) {
  vx <- e$x - mine$x
  vy <- e$y - mine$y
  gap <- sqrt(vx^2 + vy^2)
  back <- is.na(mine$ux) | gap <= wider / 2 |
    ((mine$ux * vx + mine$uy * vy) > 0 &
       abs(mine$ux * vy - mine$uy * vx) <= wider / 2 + gap * sin(angle))
  back[is.na(back)] <- FALSE
  mine <- mine[back, , drop = FALSE]
  if (!nrow(mine)) return(rep(FALSE, length(px)))
  d <- sqrt(outer(px, mine$x, `-`)^2 + outer(py, mine$y, `-`)^2)
  rowSums(d <= rep(1.5 * mine$width + 1, each = length(px))) > 0
}

# The bridged pixels of every reported crack, in the format of its cluster
# vector (1-based x, y pairs, in the cluster's order).
bridged_by_crack <- function(clusters, bridged, rows) {
  if (!length(clusters)) return(list())
  if (!length(bridged)) return(rep(list(integer()), length(clusters)))
  xy <- as.integer(unlist(clusters, use.names = FALSE))
  at <- pixel_pairs(xy)
  hit <- (at[, 1L] + (at[, 2L] - 1) * rows) %in% bridged
  crack <- rep.int(seq_along(clusters), lengths(clusters) %/% 2L)
  keep <- rep(hit, each = 2L)
  unname(split(xy[keep], factor(rep(crack, each = 2L)[keep], seq_along(clusters))))
}

# quarnel()'s step between the detector and the analysis: the detector's
# evidence with its fragments bridged, and the detector's record with the
# number of bridges taken.
bridge_detected <- function(evidence, threshold, photo, detector) {
  scale <- detector$scale
  if (!is.numeric(scale) || length(scale) != 1L || !is.finite(scale))
    scale <- max(1, min(dim(evidence)) / detector_settings()$unit_side)
  joined <- bridge_fragments(evidence, threshold, photo, scale)
  detector$bridged_pixels <- length(joined$bridged)
  list(image = joined$image, bridged = joined$bridged, detector = detector)
}

# ---- widths without the bridges ------------------------------------------
# A bridge is one pixel wide wherever the crack is: its pixels count in the
# lengths but not in any width.  The widths of a bridged crack are measured
# on its cluster without the bridged pixels (its fragments as they were),
# along the stretches of the path between the bridges; a bridged pixel's
# width is NA.

# The bridged pixels of crack k as keys x + y * 2^20 (1-based).
bridge_keys <- function(x, k) {
  b <- attr(x, "bridged")
  if (is.null(b) || k > length(b) || !length(b[[k]])) return(NULL)
  at <- pixel_pairs(b[[k]])
  at[, 1L] + at[, 2L] * 2^20
}

pixel_keys <- function(v) {
  at <- pixel_pairs(v)
  at[, 1L] + at[, 2L] * 2^20
}

# The width profile along `line` (x, y pairs) on `cluster` with the bridged
# pixels (`keys`) left out: NA at them, measured by `method` elsewhere.  A
# network branch runs on the cluster with its pores filled, so it may cross
# a pore: NA there too, since a chord cannot start outside the cluster.
unbridged_profile <- function(line, cluster, keys, method) {
  at_line <- pixel_keys(line)
  at_cluster <- pixel_keys(cluster)
  on_line <- at_line %in% keys | !(at_line %in% at_cluster)
  profile <- rep(NA_real_, length(on_line))
  if (all(on_line)) return(profile)
  kept <- as.integer(cluster[rep(!(at_cluster %in% keys), each = 2L)])
  parts <- fragments_of(kept)
  part <- parts$label[match(at_line, parts$keys)]
  runs <- line_runs(line, on_line, part)
  lines <- lapply(runs, function(r) as.integer(line[as.vector(rbind(2L * r - 1L, 2L * r))]))
  own <- lapply(runs, function(r) parts$pixels[[part[r[1L]]]])
  got <- .Call("quarnel_measure_widths", unname(lines), own,
               match(method, width_methods), PACKAGE = "quarnel")
  for (i in seq_along(runs)) profile[runs[[i]]] <- got$profiles[[i]]
  profile
}

# The stretches of `line` not to be skipped (`skip` FALSE), each within one
# fragment (`part`).  A network branch may step over a pixel at a junction;
# a stretch that would then span more rows or columns than it has pixels is
# cut at those steps as well.
line_runs <- function(line, skip, part) {
  run <- cumsum(c(TRUE, diff(skip) != 0 | diff(part) != 0 & !skip[-1L]))
  runs <- split(seq_along(skip), run)
  runs <- runs[!vapply(runs, function(r) skip[r[1L]], TRUE)]
  at <- pixel_pairs(line)
  unlist(lapply(runs, function(r) {
    n <- length(r)
    if (n < 2L || max(diff(range(at[r, 1L])), diff(range(at[r, 2L]))) < n) return(list(r))
    jump <- c(FALSE, pmax(abs(diff(at[r, 1L])), abs(diff(at[r, 2L]))) > 1L)
    unname(split(r, cumsum(jump)))
  }), recursive = FALSE)
}

# The 8-connected fragments of a bridged cluster without its bridges, each
# as x, y pairs; every stretch of a line off the bridges lies in one of them.
# A width is local to its fragment, and the fragments apart do not make one
# connected cluster, which the width measures need.
fragments_of <- function(xy) {
  at <- pixel_pairs(xy)
  x0 <- min(at[, 1L]) - 1L
  y0 <- min(at[, 2L]) - 1L
  rows <- max(at[, 1L]) - x0
  cell <- (at[, 1L] - x0) + (at[, 2L] - y0 - 1L) * rows
  mask <- logical(rows * (max(at[, 2L]) - y0))
  mask[cell] <- TRUE
  label <- .Call("quarnel_components", mask, rows, PACKAGE = "quarnel")[cell]
  list(keys = at[, 1L] + at[, 2L] * 2^20, label = label,
       pixels = unname(split(xy, rep(label, each = 2L))))
}

summary_of <- function(w) {
  w <- w[!is.na(w)]
  if (!length(w)) return(c(mean = NA_real_, median = NA_real_, max = NA_real_))
  c(mean = mean(w), median = stats::median(w), max = max(w))
}

# quarnel_measure_widths()'s answer for `x`, with the bridged cracks
# measured again without their bridges.
widths_without_bridges <- function(x, measured, method) {
  for (k in seq_along(measured$profiles)) {
    keys <- bridge_keys(x, k)
    if (is.null(keys)) next
    w <- unbridged_profile(x$crackpaths[[k]], x$crackclusters[[k]], keys, method)
    s <- summary_of(w)
    measured$profiles[[k]] <- w
    measured$mean[k] <- s[["mean"]]
    measured$median[k] <- s[["median"]]
    measured$max[k] <- s[["max"]]
  }
  measured
}

# The bridged share of each crack's size and length, for the area width:
# a step counts half for each of its ends on a bridge.
bridged_share <- function(x, n) {
  size <- len <- numeric(n)
  for (k in seq_len(n)) {
    keys <- bridge_keys(x, k)
    if (is.null(keys)) next
    size[k] <- length(keys)
    at <- pixel_pairs(x$crackpaths[[k]])
    if (nrow(at) < 2L) next
    on <- (at[, 1L] + at[, 2L] * 2^20) %in% keys
    steps <- sqrt(rowSums(diff(at)^2))
    len[k] <- sum(steps * (on[-1L] + on[-length(on)]) / 2)
  }
  list(size = size, length = len)
}

# The network's branch widths of the bridged cracks, measured again without
# the bridges (`net` as quarnel_network() gives it).
network_without_bridges <- function(x, net) {
  b <- attr(x, "bridged")
  if (is.null(b) || !any(lengths(b))) return(net)
  for (row in seq_along(net$crack)) {
    k <- net$crack[row]
    keys <- bridge_keys(x, k)
    if (is.null(keys)) next
    s <- summary_of(unbridged_profile(net$pixels[[row]], x$crackclusters[[k]], keys, "chord"))
    net$mean_width[row] <- s[["mean"]]
    net$median_width[row] <- s[["median"]]
    net$max_width[row] <- s[["max"]]
  }
  net
}

# ---- the picture ------------------------------------------------------------
# Bridges are drawn as their pixels, small squares in orange (a hue that no
# width class, tint or path colour uses) edged in black, over the paths.
draw_bridges <- function(x, cex) {
  b <- attr(x, "bridged")
  if (is.null(b) || !any(lengths(b))) return(invisible())
  at <- pixel_pairs(unlist(b, use.names = FALSE))
  graphics::points(at[, 2L], at[, 1L], pch = 22, bg = bridge_col, col = "black",
                   cex = 0.5 * cex, lwd = 0.5)
  invisible()
}

bridge_col <- "#FF9900"
