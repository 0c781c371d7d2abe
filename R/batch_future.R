# A batch on the user's future plan (multisession, cluster, batchtools on
# a scheduler): the files go to future.apply::future_lapply(), each worker
# runs batch_one() as the other backends do, and the results are collected
# the same way, so table, report and failures are those of a local batch.
#
# What future does not give: the files done are counted only when all are
# back (future.apply reports no progress without progressr), and a time
# limit or an interrupt stops the waiting here but not the futures already
# running on their workers, which finish their files and are then dropped.

# Whether this batch runs on the future plan: asked for with use_future =
# TRUE, never with FALSE, and by default (NULL) when the plan set is not
# the sequential one, cores and cl are not given, and future.apply is
# installed.
on_future_plan <- function(use_future, cores, cl) {
  if (!is.null(use_future) && !(is.logical(use_future) && length(use_future) == 1L &&
                                !is.na(use_future)))
    stop("'use_future' must be NULL, TRUE or FALSE", call. = FALSE)
  if (isFALSE(use_future)) return(FALSE)
  available <- requireNamespace("future", quietly = TRUE) &&
               requireNamespace("future.apply", quietly = TRUE)
  if (isTRUE(use_future)) {
    if (!available)
      stop("'use_future' = TRUE needs the packages future and future.apply: ",
           "install.packages(\"future.apply\")", call. = FALSE)
    if (!is.null(cl) || cores > 1L)
      stop("'use_future' = TRUE runs the batch on the future plan: ",
           "leave out 'cores' and 'cl'", call. = FALSE)
    return(TRUE)
  }
  available && is.null(cl) && cores == 1L && !inherits(future::plan(), "sequential")
}

future_batch <- function(files, settings, threads) {
  workers <- suppressWarnings(as.numeric(future::nbrOfWorkers()))
  # workers on other machines have cores of their own: the limit of this
  # session's threads only binds workers that share it
  settings$threads <- if (is.finite(workers) && workers >= 1)
                        max(1L, threads %/% as.integer(min(workers, length(files))))
                      else threads
  progress <- files_progress(length(files))
  on.exit(progress$done(), add = TRUE)
  done <- future.apply::future_lapply(files, batch_one, settings = settings,
                                      future.packages = "quarnel", future.seed = NULL)
  progress$finish()
  collect_batch(files, done, unit = settings$unit, pixel_size = settings$pixel_size,
                columns = settings$columns, keep = isTRUE(settings$keep))
}
