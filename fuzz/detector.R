# Random images through the default call for SECONDS (default 10): small
# grids of noise, constants, black patches, NA holes, lines, huge and tiny
# values and 0-1 scales, each analysed by quarnel() with every default in a
# child R, so that a crash or a hang ends the child and not this script.
# Fails on a crash, a hang (a batch over 60 s), an error that is not one of
# the package's classed errors, or a result that its own evidence image and
# threshold do not reproduce (a quarnel_analysis_error, such as a picture
# that is mostly crack, is a fair answer).
#
#   Rscript fuzz/detector.R [SECONDS]     # from the repository root, package installed
args <- commandArgs(trailingOnly = TRUE)
seconds <- if (length(args) >= 1) as.numeric(args[1]) else 10
set.seed(as.integer(Sys.time()) %% 100000)

random_image <- function() {
  rows <- sample(1:90, 1); cols <- sample(1:90, 1)
  m <- matrix(switch(sample(4, 1),
                     stats::rnorm(rows * cols, 120, sample(c(0, 1, 10, 60), 1)),
                     sample(0:255, rows * cols, replace = TRUE),
                     rep(sample(c(0, 1, 255), 1), rows * cols),
                     stats::runif(rows * cols)), rows, cols)
  m <- pmax(m, 0)
  for (k in seq_len(sample(0:4, 1))) {
    r <- sample(rows, 1); c <- sample(cols, 1)
    switch(sample(5, 1),
           m[r, ] <- m[r, ] * stats::runif(1, 0, 0.8),                    # a line
           m[, c] <- m[, c] * stats::runif(1, 0, 0.8),
           m[r:min(rows, r + sample(30, 1)), c:min(cols, c + sample(30, 1))] <- 0,  # a patch
           m[sample(length(m), sample(length(m), 1))] <- NA,             # holes
           m <- m * 10^sample(c(-300, -5, 5, 300), 1))                   # a scale
  }
  m
}

rscript <- file.path(R.home("bin"), "Rscript")
child <- '
suppressPackageStartupMessages(library(quarnel))
images <- readRDS(commandArgs(TRUE)[1])
for (m in images) {
  out <- tryCatch({
    r <- quarnel(m, quiet = TRUE)
    again <- quarnel(attr(r, "image"), threshold = attr(r, "params")$threshold, quiet = TRUE)
    if (identical(unclass(again)[1:3], unclass(r)[1:3])) "ok" else "differs"
  }, quarnel_analysis_error = function(e) "refused", error = function(e)
    paste("other", gsub("[\\r\\n]", " ", conditionMessage(e))))
  cat(out, "\\n")
}'
child_file <- tempfile(fileext = ".R")
writeLines(child, child_file)

failures <- 0
images_run <- 0
ends <- proc.time()[["elapsed"]] + seconds
while (proc.time()[["elapsed"]] < ends) {
  images <- replicate(20, random_image(), simplify = FALSE)
  batch <- tempfile(fileext = ".rds")
  saveRDS(images, batch)
  got <- suppressWarnings(system2(rscript, c(child_file, batch), stdout = TRUE,
                                  stderr = FALSE, timeout = 60))
  bad <- which(!trimws(got) %in% c("ok", "refused"))
  if (!is.null(attr(got, "status")) || length(got) != length(images) || length(bad)) {
    kept <- file.path("fuzz", "build", sprintf("detector-%s.rds", basename(batch)))
    dir.create(dirname(kept), recursive = TRUE, showWarnings = FALSE)
    file.copy(batch, kept)
    message(sprintf("a batch failed (status %s, %d of %d answers): %s; kept in %s",
                    format(attr(got, "status")), length(got), length(images),
                    paste(unique(got[bad]), collapse = "; "), kept))
    failures <- failures + 1
  }
  images_run <- images_run + length(images)
  unlink(batch)
}
cat(sprintf("fuzzing the default call for %.0f s: %d images, %d failed batches\n",
            seconds, images_run, failures))
if (failures) quit(status = 1)
