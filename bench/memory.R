# Peak memory of quarnel(path) with every default, per image pixel, the
# returned object included: each file in a child R, whose peak resident size
# (VmHWM) is reset at the start of every stage (/proc/self/clear_refs) and
# read at its end, so that each stage's peak is its own.  Figures are bytes
# above the child's resident size before the call, per pixel of the photo.
#
#   Rscript bench/memory.R                # from the repository root, package installed
#   Rscript bench/memory.R /some/dir      # photos kept there between runs
#   Rscript bench/memory.R /some/dir network_3000x4000.png   # one photo of the set
#
# The photos: a synthetic 3000 x 4000 road photo (tools/photos.R, kind
# "thin") and the same photo turned and enlarged to 8000 x 6000, each as an
# 8-bit grey PNG and an RGB JPEG, the bench's 3000 x 4000 crack network
# (bench/photos.R) as a PNG, plus a real road photo when
# ../shared/photos/road-dev is there (or QUARNEL_ROAD_DEV names it), with a
# trained detector's figure beside the default's.  Linux only (/proc).
args <- commandArgs(trailingOnly = TRUE)
rscript <- file.path(R.home("bin"), "Rscript")

# ---- the child: one call, its stages traced ---------------------------------

if (length(args) >= 2L && args[1L] == "--child") {
  suppressPackageStartupMessages(library(quarnel))
  kb <- function(field) as.numeric(sub("[^0-9]*([0-9]+).*", "\\1",
    grep(paste0("^", field), readLines("/proc/self/status"), value = TRUE))) * 1024
  reset <- function() writeLines("5", "/proc/self/clear_refs")
  ns <- asNamespace("quarnel")
  detector <- if (length(args) >= 3L) readRDS(args[3L]) else "auto"
  stages <- c(read = "read_image", convert = "grey_input",
              detect = if (is.character(detector)) "choose_threshold" else "detector_threshold",
              bridge = "bridge_detected", census = "look_at_clusters",
              search = "with_analysis_progress")
  peaks <- list()
  # a stage is its function's first call, and what it calls belongs to it
  # (the detector converts its input with grey_input() again)
  # (the peak between two stages counts for the call's peak)
  active <- ""
  between <- 0
  enter <- function(stage) if (!nzchar(active) && is.null(peaks[[stage]])) {
    between <<- max(between, kb("VmHWM"))
    active <<- stage
    reset()
  }
  record <- function(stage) if (identical(active, stage)) {
    peaks[[stage]] <<- c(kb("VmHWM"), kb("VmRSS"))
    active <<- ""
  }
  for (stage in names(stages))
    suppressMessages(trace(stages[[stage]], where = ns, print = FALSE,
                           tracer = bquote(.(enter)(.(stage))),
                           exit = bquote(.(record)(.(stage)))))
  invisible(gc())
  base <- kb("VmRSS")
  reset()
  t0 <- proc.time()[["elapsed"]]
  r <- quarnel(args[2L], threshold = detector, quiet = TRUE)
  seconds <- proc.time()[["elapsed"]] - t0
  whole <- kb("VmHWM")  # since the last stage began: the result's attributes
  invisible(gc())
  kept <- kb("VmRSS")
  px <- prod(attr(r, "grid"))
  out <- vapply(names(stages), function(s)
    if (is.null(peaks[[s]])) NA_real_ else peaks[[s]][1L] - base, numeric(1))
  # the measurements a user asks for next, each on the result alone: their
  # peaks are above the resident size with the result
  after <- vapply(list(widths = crack_widths, network = crack_network), function(f) {
    invisible(gc())
    held <- kb("VmRSS")
    reset()
    invisible(f(r))
    kb("VmHWM") - held
  }, numeric(1))
  if (nzchar(Sys.getenv("MEMORY_DEBUG"))) str(lapply(peaks, function(p) (p - base) / 2^20))
  cat(px, seconds, out, max(c(out, whole - base, between - base), na.rm = TRUE), kept - base,
      as.numeric(utils::object.size(r)), attr(r, "census")[["largest_cluster"]], after, "\n")
  quit(save = "no")
}

# ---- the photos --------------------------------------------------------------

dir <- if (length(args)) args[1L] else tempfile("quarnel-memory-")
dir.create(dir, showWarnings = FALSE, recursive = TRUE)
path <- function(name) file.path(dir, name)
if (!file.exists(path("thin_3000x4000.png"))) {
  source("tools/photos.R")
  p <- synthetic_photo(5, kind = "thin", size = c(3000L, 4000L))$image
  png::writePNG(p[nrow(p):1, ] / 255, path("thin_3000x4000.png"))
  rm(p)
}
if (!file.exists(path("thin_8000x6000.png"))) {
  m <- t(png::readPNG(path("thin_3000x4000.png")))
  m <- m[rep(seq_len(nrow(m)), each = 2L), rep(seq_len(ncol(m)), each = 2L)]
  png::writePNG(m, path("thin_8000x6000.png"))
  rm(m)
}
for (name in c("thin_3000x4000", "thin_8000x6000")) {
  jpg <- path(paste0(name, ".jpg"))
  if (!file.exists(jpg)) {
    g <- png::readPNG(path(paste0(name, ".png")))
    # colour: a faint tint, so that the grey rule averages three channels
    jpeg::writeJPEG(array(c(g, pmin(g * 1.02, 1), g * 0.97), c(dim(g), 3L)), jpg,
                    quality = 0.92)
    rm(g)
  }
}
# the bench's crack network (bench/photos.R): one cluster of some 230,000
# pixels once its fragments are bridged
if (!file.exists(path("network_3000x4000.png"))) {
  local({
    source("tests/testthat/helper-images.R", local = TRUE)  # with_seed()
    bench_seed <- with_seed
    source("bench/photos.R", local = TRUE)
    png::writePNG(network_photo(3000, 4000, 3040) / 255, path("network_3000x4000.png"))
  })
}
invisible(gc())
files <- path(c("thin_3000x4000.png", "thin_3000x4000.jpg",
                "thin_8000x6000.png", "thin_8000x6000.jpg", "network_3000x4000.png"))
# further arguments name the photos to run (e.g. network_3000x4000.png)
if (length(args) > 1L) files <- path(args[-1L])
road_dir <- Sys.getenv("QUARNEL_ROAD_DEV", file.path("..", "shared", "photos", "road-dev"))
road <- file.path(road_dir, "img")
if (dir.exists(road) && length(args) <= 1L)
  files <- c(files, head(list.files(road, full.names = TRUE), 1L))

# A trained detector (the default forest, on two road photos) for its own
# figure, when the road photos and ranger are there.
runs <- lapply(files, function(f) list(file = f, detector = character()))
masks <- file.path(road_dir, "gt")
if (dir.exists(road) && dir.exists(masks) && requireNamespace("ranger", quietly = TRUE) &&
    length(args) <= 1L) {
  suppressPackageStartupMessages(library(quarnel))
  photos <- head(list.files(road, full.names = TRUE), 2L)
  gt <- file.path(masks, sub("\\.[a-z]+$", ".png", basename(photos)))
  if (all(file.exists(gt))) {
    trained <- path("trained.rds")
    saveRDS(train_detector(photos, gt, quiet = TRUE), trained)
    runs <- c(runs, lapply(files[1:2], function(f) list(file = f, detector = trained)))
  }
}

# ---- the table ---------------------------------------------------------------

script <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)))
rows <- lapply(runs, function(run) {
  f <- run$file
  load <- readLines("/proc/loadavg")
  got <- as.numeric(strsplit(trimws(system2(rscript, c(shQuote(script), "--child", shQuote(f),
                                                       shQuote(run$detector)),
                                            stdout = TRUE)), " +")[[1L]])
  per <- function(b) round(b / got[1L], 1)
  data.frame(photo = basename(f), detector = if (length(run$detector)) "trained" else "auto",
             pixels = got[1L], seconds = round(got[2L], 1),
             read = per(got[3L]), convert = per(got[4L]), detect = per(got[5L]),
             bridge = per(got[6L]), census = per(got[7L]), search = per(got[8L]),
             peak = per(got[9L]), kept = per(got[10L]), result = per(got[11L]),
             widths = per(got[13L]), network = per(got[14L]), largest_cluster = got[12L],
             load = strsplit(load, " ")[[1L]][1L])
})
cat("bytes per image pixel above the resident size before the call;",
    "'kept' is what stays resident with the result, 'result' its object.size();",
    "'widths' and 'network' the peaks of crack_widths() and crack_network() on the",
    "result, above the resident size with it\n")
print(do.call(rbind, rows), row.names = FALSE)
