# The longest-path stage on a crack network, where a camera-size photo
# spends nearly all its time: a 1000 x 1500 stand-in of bench/photos.R's
# network photo (same generator, its largest cluster about 29,000 pixels),
# its threshold and grey values from the default detector, then the native
# analysis alone with every default, pruned on 1 and 8 threads, and
# (QUARNEL_BENCH_COMPLETE=true) the complete searches for comparison.
# Prints the searches run, the entries popped, the seconds (elapsed and
# CPU) and the load average beside each run; checks that every run gives
# the same result.  From the repository root, with the package installed:
#   Rscript bench/network_search.R [rows cols seed]

local({
  args <- as.integer(commandArgs(TRUE))
  size <- if (length(args) >= 3) args else c(1000L, 1500L, 7L)
  suppressMessages(library(quarnel))
  ns <- asNamespace("quarnel")
  bench_seed <- function(seed, expr) {
    set.seed(seed)
    expr
  }
  photos <- new.env()
  photos$bench_seed <- bench_seed
  sys.source(file.path("bench", "photos.R"), envir = photos)
  img <- photos$network_photo(size[1], size[2], size[3])
  path <- tempfile(fileext = ".png")
  on.exit(unlink(path))
  png::writePNG(img / 255, path)
  input <- ns$grey_input(ns$read_image(path), "bottom", FALSE, TRUE)
  grey <- ns$image_values(input$image, NULL)
  detect <- ns$choose_threshold(ns$shaped_matrix(input$image, grey), grey)
  defaults <- formals(quarnel)
  run <- function(threads, prune) {
    previous <- ns$set_native_threads(threads)
    old <- .Call("quarnel_search_pruning", prune, PACKAGE = "quarnel")
    on.exit({
      ns$set_native_threads(previous)
      .Call("quarnel_search_pruning", old, PACKAGE = "quarnel")
    })
    t <- system.time(utils::capture.output(
      result <- .Call("quarnel", detect$values, grey$W, detect$threshold, defaults$alpha,
                      defaults$beta, defaults$minSize, PACKAGE = "quarnel")))
    sizes <- lengths(result$crackclusters) / 2
    cat(sprintf(paste("%-8s %2d threads: %7.2f s (CPU %7.2f s), %d clusters, largest %d,",
                      "%.0f searches, %.3g pops; load %s\n"),
                if (prune) "pruned" else "complete", threads, t[["elapsed"]],
                t[["user.self"]] + t[["sys.self"]], length(sizes), max(sizes),
                .Call("quarnel_search_count", PACKAGE = "quarnel"),
                .Call("quarnel_search_pops", PACKAGE = "quarnel"),
                paste(utils::head(strsplit(readLines("/proc/loadavg"), " ")[[1]], 3),
                      collapse = " ")))
    result
  }
  cat(sprintf("network photo %d x %d, seed %d\n", size[1], size[2], size[3]))
  first <- run(1, TRUE)
  runs <- list(run(8, TRUE))
  if (identical(Sys.getenv("QUARNEL_BENCH_COMPLETE"), "true")) runs <- c(runs, list(run(8, FALSE)))
  for (r in runs) if (!identical(r, first)) stop("the runs differ")
})
