# The legends of plot.quarnel(): the width classes (when the paths are
# coloured by width) and the marks, stacked in one corner of the image in
# view.

# Width classes from thin to wide: viridis runs from dark violet to yellow
# with a lightness that rises all the way, so the classes keep their order
# for colour-blind readers and in grey; a black edge under each path keeps
# the middle classes apart from a grey photo.
width_palette <- function(classes) {
  grDevices::hcl.colors(max(classes, 2L), "viridis")[seq_len(classes)]
}
width_outline <- "black"

# Where the legend's corner goes: at the corner of the image in view,
# wherever the device puts the frame.  NULL or FALSE: no legend.
legend_anchor <- function(position, box) {
  if (is.null(position) || identical(position, FALSE)) return(NULL)
  corners <- c("topright", "topleft", "bottomright", "bottomleft")
  if (!is.character(position) || length(position) != 1L || !position %in% corners)
    stop("'legend' must be one of \"", paste(corners, collapse = "\", \""),
         "\", or FALSE", call. = FALSE)
  if (grDevices::dev.cur() > 1L) {
    usr <- graphics::par("usr")
    box <- c(max(box[1L], usr[1L]), min(box[2L], usr[2L]),
             max(box[3L], usr[3L]), min(box[4L], usr[4L]))
  }
  right <- grepl("right", position)
  top <- grepl("top", position)
  list(x = if (right) box[2L] else box[1L], y = if (top) box[4L] else box[3L],
       xjust = as.numeric(right), yjust = as.numeric(top), top = top)
}

# The width classes' legend first, the marks' below (or above, in a bottom
# corner) it.
draw_legends <- function(position, classes, box, lwd, cex, col, widths, network, clusters,
                         cluster.col, marker.col) {
  anchor <- legend_anchor(position, box)
  if (is.null(anchor)) return(invisible())
  size <- 0.8 * cex
  y <- anchor$y
  if (!is.null(classes) && length(classes$palette)) {
    drawn <- graphics::legend(anchor$x, y, xjust = anchor$xjust, yjust = anchor$yjust,
                              legend = classes$labels, col = classes$palette,
                              lwd = max(lwd, 2), title = classes$title, bg = "white",
                              cex = size)
    y <- if (anchor$top) drawn$rect$top - drawn$rect$h else drawn$rect$top
  }
  marks <- marks_key(lwd, col, widths, network, clusters, cluster.col, marker.col)
  graphics::legend(anchor$x, y, xjust = anchor$xjust, yjust = anchor$yjust,
                   legend = marks$label, col = marks$col, lty = marks$lty, lwd = marks$lwd,
                   pch = marks$pch, pt.bg = marks$bg, pt.cex = marks$pt.cex,
                   bg = "white", cex = size)
  invisible()
}

# One row per kind of mark on the picture, as legend() takes them.
marks_key <- function(lwd, col, widths, network, clusters, cluster.col, marker.col) {
  row <- function(label, col, lty = 0, lwd = 1, pch = NA, bg = NA, pt.cex = 1)
    data.frame(label = label, col = col, lty = lty, lwd = lwd, pch = pch, bg = bg,
               pt.cex = pt.cex, stringsAsFactors = FALSE)
  rbind(
    if (!widths) row("crack path", col, lty = 1, lwd = lwd),
    if (network && !widths) row("branches", "deepskyblue", lty = 1, lwd = 2 * lwd),
    if (clusters) row("cluster", cluster.col, pch = 15, pt.cex = 2),
    row("start", marker.col[2L], pch = 21, bg = marker.col[1L]),
    row("end", marker.col[1L], pch = 22, bg = marker.col[2L]))
}
