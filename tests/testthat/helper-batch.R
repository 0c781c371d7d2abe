# Batch fixtures and the tables a batch must equal, shared by the batch
# tests of every backend.

# Small BMP files, each with its own cracks, written to a fresh folder.
batch_fixtures <- function(dir) {
  pictures <- list(
    across = {
      g <- matrix(190L, 8, 12); g[3, 2:11] <- 30L; g[6:8, 5] <- 50L; g
    },
    none = matrix(180L, 5, 5),
    corner = {
      g <- matrix(200L, 9, 6); g[cbind(1:5, 2:6)] <- 20L; g[9, 1] <- 10L; g
    }
  )
  paths <- file.path(dir, paste0(names(pictures), ".bmp"))
  for (i in seq_along(paths)) write_grey_bmp(paths[i], pictures[[i]])
  stats::setNames(paths, names(pictures))
}

sequential_table <- function(paths, ..., pixel_size = 1) {
  parts <- lapply(paths, function(p) {
    r <- iface_quiet(quarnel(p, ...))
    df <- as.data.frame(r)
    w <- crack_widths(r)
    px <- function(name, v) stats::setNames(data.frame(v * pixel_size, v),
                                             c(name, paste0(name, "_px")))
    data.frame(file = rep(p, nrow(df)), crack = seq_len(nrow(df)), px("length", df$length),
               df[c("size", "start_x", "start_y", "end_x", "end_y")],
               px("mean_width", w$mean_width_px), px("median_width", w$median_width_px),
               px("max_width", w$max_width_px))
  })
  out <- do.call(rbind, unname(parts))
  rownames(out) <- NULL
  out
}

# The crack table alone, and the per-file table without its timings.
cracks_only <- function(tab) {
  for (a in c("failed", "files", "unit", "pixel_size")) attr(tab, a) <- NULL
  class(tab) <- "data.frame"
  tab
}
untimed <- function(tab) attr(tab, "files")[setdiff(names(attr(tab, "files")), "seconds")]
