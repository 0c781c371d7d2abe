# Peak memory of read_image() per image pixel, each format in a child R so
# that its peak resident size (VmHWM) is the read's alone.  The 8000 x 8000
# PNG of zeros is 62 KB on disk and 64 million pixels once read.
#
#   Rscript bench/read_memory.R          # from the repository root, package installed
#   Rscript bench/read_memory.R 4000     # a smaller side
side <- as.numeric(commandArgs(trailingOnly = TRUE)[1])
if (is.na(side)) side <- 8000
rscript <- file.path(R.home("bin"), "Rscript")

peak_in_child <- function(code) {
  full <- paste0(
    "suppressPackageStartupMessages(library(quarnel)); ",
    "hwm <- function() as.numeric(sub('[^0-9]*([0-9]+).*', '\\\\1', ",
    "grep('^VmHWM', readLines('/proc/self/status'), value = TRUE))) * 1024; ",
    "invisible(gc()); base <- hwm(); ", code, "; cat(base, hwm(), '\\n')")
  as.numeric(strsplit(trimws(system2(rscript, c("-e", shQuote(full)), stdout = TRUE)), " +")[[1]])
}

files <- list()
zeros <- matrix(0, side, side)
files$png_grey8 <- tempfile(fileext = ".png")
png::writePNG(zeros, files$png_grey8)
files$png_rgb8 <- tempfile(fileext = ".png")
png::writePNG(array(0, c(side, side, 3)), files$png_rgb8)
if (requireNamespace("jpeg", quietly = TRUE)) {
  files$jpeg_grey <- tempfile(fileext = ".jpg")
  jpeg::writeJPEG(zeros, files$jpeg_grey)
}
if (requireNamespace("tiff", quietly = TRUE)) {
  files$tiff_grey8 <- tempfile(fileext = ".tif")
  invisible(tiff::writeTIFF(zeros, files$tiff_grey8, bits.per.sample = 8L))
}
rm(zeros)
invisible(gc())

rows <- lapply(names(files), function(kind) {
  t0 <- proc.time()[["elapsed"]]
  got <- peak_in_child(sprintf("m <- read_image('%s')", files[[kind]]))
  data.frame(kind = kind, side = side, file_bytes = file.size(files[[kind]]),
             seconds = round(proc.time()[["elapsed"]] - t0, 1),
             peak_mb = round((got[2] - got[1]) / 2^20),
             bytes_per_pixel = round((got[2] - got[1]) / side^2, 1))
})
print(do.call(rbind, rows), row.names = FALSE)
unlink(unlist(files))
