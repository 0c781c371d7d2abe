# The benchmark's camera-size photos: drawn from fixed seeds, written as
# PNG files (the png package) and analysed from their paths with every
# default, stage by stage.  Sourced by bench/run.R.

# A photo of a crack network: a lit surface (vignetting, a slow gradient,
# sensor noise, grain) with `cracks` wandering cracks 1 to 4 pixels wide
# that branch now and then.  rows x cols grey values on 0-255.
network_photo <- function(rows, cols, seed, cracks = 40) bench_seed(seed, {
  y <- rep(seq_len(rows), times = cols)
  x <- rep(seq_len(cols), each = rows)
  r2 <- ((y - rows / 2) / rows)^2 + ((x - cols / 2) / cols)^2
  img <- 170 - 60 * r2 + 15 * (x / cols) + stats::rnorm(rows * cols, 0, 4)
  walks <- lapply(seq_len(cracks), function(i) {
    n <- round(stats::runif(1, 0.1, 0.35) * max(rows, cols))
    heading <- stats::runif(1, 0, 2 * pi) + cumsum(stats::rnorm(n, 0, 0.04))
    start <- c(stats::runif(1, 1, rows), stats::runif(1, 1, cols))
    width <- stats::runif(1, 1, 4) * exp(0.2 * sin(seq_len(n) / stats::runif(1, 40, 200)))
    data.frame(y = start[1] + cumsum(sin(heading)), x = start[2] + cumsum(cos(heading)),
               r = width / 2)
  })
  pts <- do.call(rbind, walks)
  dark <- logical(rows * cols)
  for (dy in -2:2) for (dx in -2:2) {
    near <- dy^2 + dx^2 <= pmax(pts$r, 0.5)^2
    yy <- round(pts$y[near]) + dy
    xx <- round(pts$x[near]) + dx
    ok <- yy >= 1 & yy <= rows & xx >= 1 & xx <= cols
    dark[yy[ok] + (xx[ok] - 1) * rows] <- TRUE
  }
  img[dark] <- img[dark] * stats::runif(sum(dark), 0.45, 0.7)
  matrix(pmin(pmax(round(img), 0), 255), rows, cols)
})

# The photos, name -> function(dir) writing the PNG and returning its path
# with a description.  One photo per kind: two of tools/photos_check.R's
# kinds at camera size (its check_photo() takes a size), the crack network
# at 3000 x 4000 and at 6000 x 8000.
bench_photos <- function(root) {
  check <- new.env()
  sys.source(file.path(root, "tools", "photos_check.R"), envir = check)
  png_of <- function(img, path) {
    png::writePNG(img / 255, path)
    path
  }
  list(
    network_3000x4000 = function(path) png_of(network_photo(3000, 4000, 3040), path),
    network_6000x8000 = function(path) png_of(network_photo(6000, 8000, 6080, cracks = 80), path),
    branching_3000x4000 = function(path)
      png_of(check$check_photo(4L, "branching", size = c(3000L, 4000L))$image, path),
    alligator_3000x4000 = function(path)
      png_of(check$check_photo(5L, "alligator", size = c(3000L, 4000L))$image, path)
  )
}

# quarnel(path) with every default on `threads` threads, and the same
# stages one by one, each timed: reading, the detector (the automatic
# threshold), the census, the search (the native analysis), the widths and
# the network.  Returns one row.
photo_stages <- function(path, threads) {
  ns <- asNamespace("quarnel")
  timed <- function(expr) {
    t <- system.time(value <- force(expr))[["elapsed"]]
    list(value = value, s = t)
  }
  whole <- timed(suppressWarnings(quarnel(path, quiet = TRUE, threads = threads)))
  read <- timed(ns$read_image(path))
  input <- ns$grey_input(read$value, "bottom", FALSE, TRUE)
  grey <- ns$image_values(input$image, NULL)
  detect <- timed(ns$choose_threshold(ns$shaped_matrix(input$image, grey), grey))
  grey$values <- detect$value$values
  census <- timed(ns$look_at_clusters(grey, detect$value$threshold, Inf))
  defaults <- formals(quarnel)
  previous <- ns$set_native_threads(threads)
  on.exit(ns$set_native_threads(previous))
  search <- timed(suppressWarnings(utils::capture.output(
    .Call("quarnel", grey$values, grey$W, detect$value$threshold, defaults$alpha,
          defaults$beta, defaults$minSize,
          PACKAGE = "quarnel"))))  # every default, as quarnel(path) runs it
  searches <- .Call("quarnel_search_count", PACKAGE = "quarnel")
  widths <- timed(crack_widths(whole$value))
  network <- timed(crack_network(whole$value))
  sizes <- lengths(whole$value$crackclusters) / 2
  data.frame(threads = threads, read_s = read$s, detection_s = detect$s, census_s = census$s,
             search_s = search$s, widths_s = widths$s, network_s = network$s,
             call_s = whole$s, clusters = length(sizes),
             largest = if (length(sizes)) max(sizes) else 0, searches = searches)
}
