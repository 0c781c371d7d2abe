# Fixtures and views of batch tables, for the batch tests.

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

sequential_table <- function(paths, ...) {
  parts <- lapply(paths, function(p) {
    df <- as.data.frame(iface_quiet(quarnel(p, ...)))
    cbind(file = rep(p, nrow(df)), crack = seq_len(nrow(df)), df)
  })
  out <- do.call(rbind, unname(parts))
  rownames(out) <- NULL
  out
}

# The crack table alone, and the per-file table without its timings.
cracks_only <- function(tab) {
  attr(tab, "failed") <- NULL
  attr(tab, "files") <- NULL
  tab
}
untimed <- function(tab) attr(tab, "files")[setdiff(names(attr(tab, "files")), "seconds")]
