# Mutation fuzzing of read_image() on PNG, JPEG and TIFF files for SECONDS
# (default 20): seeds of every kind the writers make (grey, grey + alpha,
# RGB, RGBA; 8 and 16 bits; float TIFFs; a TIFF of one plane per channel)
# are cut, flipped, overwritten and given huge sizes, then read in batches by
# a child R, so that a crash or a hang ends the child and not this script.
# Fails on a crash, a hang (a batch over 60 s), an error that is not a
# quarnel_file_error, or a read whose R memory (of every fourth file) exceeds
# the stated bound:
# 12 bytes per channel and pixel, 6 per pixel, the file's own size and 16 MB.
# Inputs that fail are kept in OUT (default fuzz/build/readers).
#
#   Rscript fuzz/readers.R [SECONDS] [OUT]     # from the repository root, package installed
args <- commandArgs(trailingOnly = TRUE)
seconds <- if (length(args) >= 1) as.numeric(args[1]) else 20
out <- if (length(args) >= 2) args[2] else file.path("fuzz", "build", "readers")
dir.create(out, recursive = TRUE, showWarnings = FALSE)
for (p in c("png", "jpeg", "tiff"))
  if (!requireNamespace(p, quietly = TRUE)) stop("the fuzzing of the readers needs ", p)
source(file.path("tests", "testthat", "helper-images.R"))

set.seed(as.integer(Sys.time()) %% 100000)
pic <- function(channels, h = 23, w = 17) array(stats::runif(h * w * channels), c(h, w, channels))
written <- function(write, ext, ...) {
  path <- tempfile(fileext = ext)
  write(..., path)
  readBin(path, "raw", file.size(path))
}
seeds <- list(
  png_grey = written(png::writePNG, ".png", pic(1)[, , 1]),
  png_grey_alpha = written(png::writePNG, ".png", pic(2)),
  png_rgb = written(png::writePNG, ".png", pic(3)),
  png_rgba = written(png::writePNG, ".png", pic(4)),
  jpeg_grey = written(jpeg::writeJPEG, ".jpg", pic(1)[, , 1]),
  jpeg_rgb = written(jpeg::writeJPEG, ".jpg", pic(3)),
  tiff_grey8 = written(function(x, f) tiff::writeTIFF(x, f, bits.per.sample = 8L), ".tif", pic(1)),
  tiff_rgb16 = written(function(x, f) tiff::writeTIFF(x, f, bits.per.sample = 16L), ".tif", pic(3)),
  tiff_float = written(function(x, f) tiff::writeTIFF(x, f, bits.per.sample = 32L), ".tif", pic(1)),
  tiff_rgba_deflate = written(function(x, f) tiff::writeTIFF(x, f, compression = "deflate"),
                              ".tif", pic(4)),
  tiff_planar = tiff_bytes(9, 7, samples = 3, planar = 2),
  tiff_5_samples = tiff_bytes(9, 7, samples = 5)
)

interesting <- as.raw(c(0, 1, 0x7F, 0x80, 0xFF, 0xFE, 0x40, 0x10))
mutate <- function(b) {
  n <- length(b)
  switch(sample(5, 1),
    b[seq_len(sample(n, 1))],                                        # cut
    { at <- sample(n, sample(1:4, 1)); b[at] <- as.raw(sample(0:255, length(at))); b },
    { at <- sample(n, 1); k <- min(n - at + 1, sample(1:8, 1))
      b[at:(at + k - 1)] <- sample(interesting, k, replace = TRUE); b },
    { at <- sample(max(1, n - 3), 1); b[at + 0:3] <- as.raw(0xFF); b[seq_len(n)] },
    { at <- sample(n, 1); c(b[seq_len(at)], b[sample(n, sample(1:64, 1), replace = TRUE)],
                            b[-seq_len(at)]) })
}

rscript <- file.path(R.home("bin"), "Rscript")
child <- '
suppressPackageStartupMessages(library(quarnel))
files <- readLines(commandArgs(TRUE)[1])
for (i in seq_along(files)) {
  f <- files[i]
  # a full collection takes a good part of a read: every fourth file is measured
  measured <- i %% 4 == 1
  if (measured) base <- sum(gc(reset = TRUE)[, "used"] * c(56, 8))
  r <- tryCatch({ m <- suppressWarnings(read_image(f, allow_truncated = i %% 2 == 0)); d <- dim(m); rm(m); sprintf("read %.0f", prod(d)) },
                quarnel_file_error = function(e) "refused 0",
                error = function(e) paste("other", gsub("[\\r\\n]", " ", conditionMessage(e))))
  peak <- if (measured) sum(gc()[, "max used"] * c(56, 8)) - base else 0
  cat(r, peak, "\\n", sep = " ")
}'
child_file <- tempfile(fileext = ".R")
writeLines(child, child_file)

failures <- 0
reads <- 0
ends <- proc.time()[["elapsed"]] + seconds
round <- 0
while (proc.time()[["elapsed"]] < ends) {
  round <- round + 1
  kinds <- sample(names(seeds), 40, replace = TRUE)
  files <- vapply(seq_along(kinds), function(i) {
    b <- seeds[[kinds[i]]]
    for (k in seq_len(sample(1:3, 1))) b <- mutate(b)
    path <- tempfile(sprintf("%s-", kinds[i]), fileext = ".img")
    writeBin(b, path)
    path
  }, character(1))
  list_file <- tempfile(fileext = ".txt")
  writeLines(files, list_file)
  got <- suppressWarnings(system2(rscript, c(child_file, list_file), stdout = TRUE,
                                  stderr = FALSE, timeout = 60))
  status <- attr(got, "status")
  bad <- character()
  if (!is.null(status) || length(got) != length(files)) {
    bad <- files[min(length(got) + 1, length(files))]
    message(sprintf("round %d: the child ended (status %s) at %s", round,
                    format(status), basename(bad)))
  }
  for (i in seq_along(got)) {
    parts <- strsplit(trimws(got[i]), " ")[[1]]
    pixels <- suppressWarnings(as.numeric(parts[2]))
    peak <- as.numeric(parts[length(parts)])
    channels <- 4
    bound <- (12 * channels + 6) * (if (is.na(pixels)) 0 else pixels) +
      file.size(files[i]) + 16 * 2^20
    if (parts[1] == "other" || peak > bound) {
      message(sprintf("%s: %s (R memory %.0f bytes, bound %.0f)", basename(files[i]),
                      got[i], peak, bound))
      bad <- c(bad, files[i])
    }
    if (parts[1] == "read") reads <- reads + 1
  }
  if (length(bad)) file.copy(bad, out)
  failures <- failures + length(bad)
  unlink(c(files, list_file))
}
cat(sprintf("fuzzing read_image for %.0f s: %d files in %d rounds, %d read, %d failures\n",
            seconds, 40 * round, round, reads, failures))
if (failures) quit(status = 1)
