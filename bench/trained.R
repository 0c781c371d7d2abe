# The trained detector on the real road photos of ../shared/photos/road-dev
# (img/*.jpg with gt/*.png, 255 = crack): F1 of quarnel(photo, threshold =
# detector) when trained on a few photos and on the odd half, prediction
# time and the saved model's size, and a learning curve.
#
#   Rscript bench/trained.R            # all of it
#   QUARNEL_BENCH_DRAWS=2 Rscript bench/trained.R   # fewer draws of 5 photos
#   QUARNEL_BENCH_PARTS=half,curve Rscript bench/trained.R   # some parts only
#
# Run from the repository root with the package installed.  F1: a reported
# cluster pixel is right when a drawn crack pixel lies in the 5 x 5 square
# around it, and a drawn one found when a reported one does; per photo,
# then averaged over the test photos with drawn cracks.  Test photos: the
# even-numbered half (by file name), less any training photo.
suppressPackageStartupMessages(library(quarnel))
root <- Sys.getenv("QUARNEL_ROAD_DEV", file.path("..", "shared", "photos", "road-dev"))
if (!dir.exists(root)) {
  cat("skipped: ", root, " is absent\n", sep = "")
  quit(status = 0)
}
if (!requireNamespace("ranger", quietly = TRUE)) {
  cat("skipped: the package 'ranger' is not installed\n")
  quit(status = 0)
}
ns <- asNamespace("quarnel")
tolerant_f1 <- get("tolerant_f1", ns)
threads <- 4L
draws <- as.integer(Sys.getenv("QUARNEL_BENCH_DRAWS", "5"))

ids <- sub("\\.jpg$", "", list.files(file.path(root, "img"), pattern = "\\.jpg$"))
img <- function(id) file.path(root, "img", paste0(id, ".jpg"))
gt <- function(id) file.path(root, "gt", paste0(id, ".png"))
number <- as.integer(gsub("[^0-9]", "", ids))
odd <- ids[number %% 2L == 1L]
even <- ids[number %% 2L == 0L]
truth <- lapply(stats::setNames(ids, ids), function(id) read_image(gt(id)) > 127)

# Mean F1 of a detector over test photos (with drawn cracks), and the
# prediction seconds per megapixel.
score <- function(detector, test) {
  test <- test[vapply(truth[test], any, logical(1L))]
  seconds <- 0
  pixels <- 0
  f1 <- vapply(test, function(id) {
    photo <- read_image(img(id))
    seconds <<- seconds + system.time(e <- predict(detector, photo, threads = threads))[["elapsed"]]
    pixels <<- pixels + length(photo)
    r <- quarnel(e, threshold = detector$threshold, quiet = TRUE, threads = threads)
    reported <- matrix(FALSE, nrow(e), ncol(e))
    for (cl in r$crackclusters) reported[matrix(cl, ncol = 2L, byrow = TRUE)] <- TRUE
    tolerant_f1(reported, truth[[id]])
  }, numeric(1L))
  c(f1 = mean(f1), s_per_mp = seconds / (pixels / 1e6))
}

# the forest's settings, the defaults unless given
setting <- function(name, default) as.integer(Sys.getenv(name, default))
train <- function(ids)
  train_detector(lapply(ids, img), lapply(ids, gt), threads = threads, quiet = TRUE,
                 trees = setting("QUARNEL_BENCH_TREES", "20"),
                 max_depth = setting("QUARNEL_BENCH_DEPTH", "10"),
                 pixels = setting("QUARNEL_BENCH_PIXELS", "20000"))

saved_mb <- function(detector) {
  f <- tempfile(fileext = ".rds")
  on.exit(unlink(f))
  saveRDS(detector, f)
  file.size(f) / 2^20
}

rows <- list()
add <- function(what, photos, got, secs, mb, cv) {
  row <- data.frame(what = what, photos = photos, f1 = round(got[["f1"]], 3),
                    s_per_mp = round(got[["s_per_mp"]], 3), train_s = round(secs, 1),
                    model_mb = round(mb, 2), cv_f1 = round(cv, 3))
  rows[[length(rows) + 1L]] <<- row
  print(row, row.names = FALSE)  # as it comes: the whole run takes a while
}
parts <- strsplit(Sys.getenv("QUARNEL_BENCH_PARTS", "draws,half,curve"), ",")[[1]]

five <- list()
for (seed in if ("draws" %in% parts) seq_len(draws)) {
  set.seed(seed)
  pick <- sample(ids, 5L)
  secs <- system.time(d <- train(pick))[["elapsed"]]
  got <- score(d, setdiff(even, pick))
  five[[seed]] <- got[["f1"]]
  add(sprintf("5 photos, seed %d", seed), 5L, got, secs, saved_mb(d), d$cv_f1)
}

if ("half" %in% parts) {
  secs <- system.time(d_odd <- train(odd))[["elapsed"]]
  add("odd half", length(odd), score(d_odd, even), secs, saved_mb(d_odd), d_odd$cv_f1)
}

# the learning curve: the first n photos of one shuffle of the odd half
set.seed(100)
order_odd <- sample(odd)
for (n in if ("curve" %in% parts) c(1L, 2L, 5L, 10L, 20L)) {
  secs <- system.time(d <- train(order_odd[seq_len(n)]))[["elapsed"]]
  add("learning curve", n, score(d, even), secs, saved_mb(d), d$cv_f1)
}

table <- do.call(rbind, rows)
print(table, row.names = FALSE)
five <- unlist(five)
if (length(five))
  cat(sprintf("\n5 photos, %d draws: mean F1 %.3f (range %.3f-%.3f), target 0.78\n",
              length(five), mean(five), min(five), max(five)))
if (any(table$what == "odd half"))
  cat(sprintf("odd half -> even half: F1 %.3f, target 0.84\n",
              table$f1[table$what == "odd half"]))
cat(sprintf("prediction: at most %.3f s per megapixel on %d threads (target 1 s)\n",
            max(table$s_per_mp), threads))
cat(sprintf("saved model: at most %.2f MB (target 20 MB)\n", max(table$model_mb)))
