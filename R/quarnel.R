# The analysis as a user calls it: takes a matrix, a logical mask, a vector
# with its first extent or the path of an image file, checks the parameters
# while nothing is running yet, looks at the clusters before any search, and
# returns the native list unchanged with the class and the attributes that
# the methods read.
quarnel <- function(image, threshold = "auto", alpha = 0.01, beta = 0.1, minSize = 20,
                    W = NULL, max_cluster = Inf, quiet = FALSE,
                    keep.image = TRUE, threads = quarnel_threads(),
                    origin = c("bottom", "top"), bridge = TRUE, pixel_size = NULL) {
  check_call_order(sys.call(), if (!missing(threshold)) threshold)
  cl <- match.call()
  if (missing(image))
    stop("'image' must be given: a numeric matrix, a logical mask, a numeric vector ",
         "with 'W', or the path of an image file", call. = FALSE)
  from_file <- is.character(image) && !is.object(image)  # (as.raster() gives characters)
  if (from_file) {
    if (length(image) != 1L || is.na(image) || !nzchar(image))
      stop("'image' must be a single file path when it is a character vector; ",
           "use quarnel_files() for several files", call. = FALSE)
    image <- read_image(image)
    collect_garbage(length(image))
  }
  input <- grey_input(image, origin, !missing(origin), from_file)
  image <- input$image
  mask <- is.logical(image)
  if (mask) {
    given <- c(threshold = !missing(threshold), alpha = !missing(alpha), beta = !missing(beta))
    if (any(given))
      stop(sprintf("'%s' must not be given with a logical mask: a mask is analysed with ",
                   names(given)[given][1L]),
           "TRUE as grey 0, FALSE and NA as 1, threshold 0.5 and every step costing its ",
           "length; give +mask for a 0/1 grey image instead", call. = FALSE)
  }
  grey <- image_values(image, W)
  # the analysis always runs on the picture's bottom row first
  if (input$origin == "top") {
    image <- flip_rows(shaped_matrix(image, grey))
    grey <- image_values(image, NULL)
  }
  params <- check_params(if (mask) 0.5 else threshold, if (mask) 0 else alpha,
                         if (mask) 0 else beta, minSize)
  max_cluster <- check_limit(max_cluster, "max_cluster")
  check_flag(quiet, "quiet")
  check_flag(keep.image, "keep.image")
  check_flag(bridge, "bridge")
  threads <- check_threads(threads)
  pixel_size <- check_positive(pixel_size, "pixel_size", or_null = TRUE)

  analysed <- NULL
  method <- NULL
  detector <- NULL
  if (mask) {
    grey$values <- as.double(is.na(grey$values) | !grey$values)
  } else if (inherits(params$threshold, "quarnel_detector")) {
    auto <- detector_threshold(params$threshold, shaped_matrix(image, grey), threads)
    grey$values <- auto$values
    params$threshold <- auto$threshold
    analysed <- auto$image
    method <- auto$method
    detector <- auto$record
  } else if (identical(params$threshold, "auto")) {
    auto <- choose_threshold(shaped_matrix(image, grey), grey, threads, pixel_size)
    grey$values <- auto$values
    params$threshold <- auto$threshold
    analysed <- auto$image
    method <- auto$method
    detector <- auto$detector
  }

  # the detector's fragments joined where a bridge is good (R/bridges.R)
  bridged <- NULL
  if (bridge && !is.null(detector)) {
    joined <- bridge_detected(analysed, params$threshold, shaped_matrix(image, grey), detector)
    analysed <- joined$image
    # as.double() would copy a double matrix to drop its dim
    grey$values <- if (is.double(analysed)) analysed else as.double(analysed)
    bridged <- joined$bridged
    detector <- joined$detector
    # the evidence before the bridges is no longer needed
    rm(joined)
    auto <- NULL
    collect_garbage(length(analysed))
  }

  if (is.integer(grey$values)) grey$values <- as.double(grey$values)
  census <- look_at_clusters(grey, params$threshold, max_cluster)
  # the count holds for this call only: a native call after it, from any
  # caller, finds the count it found before
  previous_threads <- set_native_threads(threads)
  on.exit(set_native_threads(previous_threads), add = TRUE)
  run <- function()
    tryCatch({
      with_analysis_progress(
        .Call("quarnel", grey$values, grey$W, params$threshold, params$alpha, params$beta,
              params$minSize, PACKAGE = "quarnel"))
    },
      error = function(e) {
        if (is_time_limit(e)) stop(e)
        failure <- quarnel_analysis_error(conditionMessage(e))
        failure$census <- census
        failure$threshold <- params$threshold
        stop(failure)
      })
  if (quiet) {
    utils::capture.output(result <- run())
  } else {
    result <- run()
  }

  attr(result, "grid") <- c(W = grey$W, H = grey$H)
  attr(result, "params") <- params
  attr(result, "call") <- cl
  attr(result, "census") <- census
  attr(result, "origin") <- input$origin
  if (!is.null(method)) attr(result, "threshold_method") <- method
  if (!is.null(detector)) attr(result, "detector") <- detector
  if (!is.null(bridged))
    attr(result, "bridged") <- bridged_by_crack(result$crackclusters, bridged, grey$W)
  if (keep.image) {
    attr(result, "image") <- if (is.null(analysed)) shaped_matrix(image, grey) else analysed
    # the photo as it was, for the pictures: the flattened image that the
    # analysis ran on is no picture a person recognises
    if (!is.null(analysed)) attr(result, "photo") <- shaped_matrix(image, grey)
  }
  class(result) <- "quarnel"
  result
}

# The order of the arguments changed (image, W, threshold, ... before): a
# call written for the old order has W as its second or sixth unnamed
# argument, and is refused rather than read in the new one.  A call that
# forwards `...` is not judged by its shape.
check_call_order <- function(call, threshold) {
  args <- as.list(call)[-1L]
  named <- if (is.null(names(args))) rep(FALSE, length(args)) else nzchar(names(args))
  if (any(vapply(args, identical, logical(1L), quote(...)))) return(invisible())
  unnamed <- sum(!named)
  if (unnamed < 6L && !(unnamed >= 2L && !named[2L] && is.null(threshold))) return(invisible())
  what <- if (unnamed >= 6L) sprintf("this call has %d unnamed arguments", unnamed)
          else "its second argument is NULL"
  stop("quarnel() takes its arguments in the order ",
       "quarnel(image, threshold, alpha, beta, minSize, W = NULL, ...) and ", what,
       ", as in the old order quarnel(image, W, threshold, alpha, beta, minSize): ",
       "give W by name, e.g. quarnel(v, threshold = 100, alpha = 0.01, beta = 0.1, ",
       "minSize = 20, W = 6), or leave it out for a matrix", call. = FALSE)
}

# The grey values with the grid's extents.  Integer values stay integer
# here (the detector reads them as they are) and become doubles just before
# the native calls; a matrix supplies its own W, and a vector must fill
# whole columns of W values.
image_values <- function(image, W) {
  if (is.data.frame(image))
    stop("'image' must be a numeric matrix, not a data frame; ",
         "convert it with as.matrix() if its columns are grey values", call. = FALSE)
  if (!(is.numeric(image) || is.logical(image)))
    stop("'image' must be a numeric, integer or logical matrix, a numeric vector ",
         "with 'W', or the path of an image file", call. = FALSE)
  d <- dim(image)
  if (length(d) > 2L)
    stop("'image' must be a matrix of grey values, not an array of ", length(d),
         " dimensions; average the colour channels of a colour image first", call. = FALSE)
  n <- length(image)
  if (n > .Machine$integer.max)
    stop("'image' must have fewer than 2^31 elements", call. = FALSE)
  if (is.null(d)) {
    if (is.null(W))
      stop("'W' must be given when 'image' is a vector: the number of grid rows", call. = FALSE)
    W <- check_whole(W, "W", lower = 1)
    if (n %% W != 0)
      stop(sprintf("'W' must divide the length of 'image': %d values do not fill ", n),
           sprintf("whole columns of W = %d rows", W), call. = FALSE)
  } else {
    rows <- max(d[1L], 1L)  # an empty matrix has no rows but its grid still has one
    if (!is.null(W) && !identical(W, rows) && !isTRUE(all.equal(W, rows)))
      stop(sprintf("'W' must be left out for a matrix, which has its own %d rows; ", d[1L]),
           "give as.vector(image) to analyse its values on another grid", call. = FALSE)
    W <- as.integer(rows)
  }
  # a double image goes to the native call as it is, attributes and all:
  # the analysis reads only its values, and no copy is made
  # (a mask stays logical here: quarnel() turns it into grey values)
  list(values = image, W = W, H = as.integer(n %/% W))
}

# The image as a matrix of W rows, the shape the analysis sees: kept for
# plotting and for the width measurement, and given to the automatic threshold.
shaped_matrix <- function(image, grey) {
  dims <- c(grey$W, grey$H)
  if (identical(dim(image), dims) && identical(names(attributes(image)), "dim"))
    return(image)
  matrix(as.vector(image), nrow = grey$W, ncol = grey$H)
}

# The automatic threshold, with the image it belongs to: the method may
# change the image (flattening), and then the analysis, its step weights
# included, runs on the changed one.
# Its failure on an image is a failure of that image's analysis (a time
# limit stays what it is).
choose_threshold <- function(matrix, grey, threads = quarnel_threads(), pixel_size = NULL) {
  failed <- function(why)
    stop(quarnel_analysis_error(paste("the automatic threshold failed:", why)))
  check_non_negative(matrix)
  auto <- tryCatch(auto_threshold(matrix, threads = threads, pixel_size = pixel_size),
                   error = function(e) {
    if (is_time_limit(e)) stop(e)
    failed(conditionMessage(e))
  })
  image <- auto$image
  if (!is.numeric(image) || !identical(dim(image), dim(matrix)) ||
      !is.numeric(auto$threshold) || length(auto$threshold) != 1L)
    failed("it gave no image of the same shape and single threshold")
  collect_garbage(length(image))
  # as.double() would copy a double matrix to drop its dim
  list(image = image, values = if (is.double(image)) image else as.double(image),
       threshold = as.double(auto$threshold),
       method = as.character(auto$method), detector = auto$detector)
}

# The detector reads grey values on a scale from 0 (black) up: a matrix
# below 0 is refused before anything is flattened, with the way out.
check_non_negative <- function(matrix) {
  lowest <- if (all_finite(matrix)) min(matrix) else suppressWarnings(min(matrix[is.finite(matrix)]))
  if (is.finite(lowest) && lowest < 0)
    stop(sprintf(paste0("'image' must hold non-negative grey values for threshold = ",
                        "\"auto\": its lowest is %s; shift it first, e.g. ",
                        "image - min(image), or give a threshold"), format(lowest)),
         call. = FALSE)
}

# Counts the clusters before any search: refuses a cluster above the
# caller's limit, and warns when the threshold makes most of a picture one
# crack, which is nearly always a wrong scale or polarity and whose search
# can run for hours.  Images below `floor_pixels` are searched in moments
# whatever they hold, and are left alone.
look_at_clusters <- function(grey, threshold, max_cluster, floor_pixels = 4096) {
  got <- .Call("quarnel_census", grey$values, grey$W, threshold,
               PACKAGE = "quarnel")
  largest <- if (length(got$sizes)) max(got$sizes) else 0L
  census <- c(dark_pixels = got$dark_pixels, clusters = length(got$sizes),
              largest_cluster = largest)
  if (largest > max_cluster) {
    e <- quarnel_analysis_error(
      sprintf(paste0("a cluster of %.0f crack pixels is larger than max_cluster = %.0f: ",
                     "lower the threshold (or check that the image is on a 0-255 scale ",
                     "with dark cracks), or raise max_cluster to analyse it"),
              largest, max_cluster),
      class = "quarnel_cluster_error")
    e$census <- census
    e$threshold <- threshold
    stop(e)
  }
  pixels <- as.double(grey$W) * grey$H
  if (pixels >= floor_pixels &&
      (got$dark_pixels > pixels / 2 || largest > pixels / 4)) {
    msg <- sprintf(paste0(
      "%.0f of the %.0f pixels (%.0f %%) are crack pixels at threshold %s, and the largest ",
      "cluster has %.0f (%.0f %%): most of the image would be one crack. Likely causes: ",
      "a 0-1 image with a 0-255 threshold, an inverted image (bright cracks), or a ",
      "threshold too high. The search over such a cluster can take very long; ",
      "max_cluster stops it"),
      got$dark_pixels, pixels, 100 * got$dark_pixels / pixels, format(threshold),
      as.double(largest), 100 * largest / pixels)
    warning(structure(class = c("quarnel_runaway_warning", "warning", "condition"),
                      list(message = msg, call = NULL)))
  }
  census
}

# The four analysis parameters, checked and in the types the native call
# converts them from.  NA and NaN are let through where the analysis gives
# them a defined meaning (a NaN threshold finds nothing); the threshold may
# also be "auto".  A weight that is not finite would void every step of the
# search without a word, so alpha and beta must be finite.
check_params <- function(threshold, alpha, beta, minSize) {
  if (is.null(threshold))
    stop("'threshold' must be a single number or \"auto\", not NULL", call. = FALSE)
  list(threshold = if (identical(threshold, "auto")) "auto"
                   else if (inherits(threshold, "quarnel_detector")) check_detector(threshold)
                   else check_number(threshold, "threshold", or = " or \"auto\""),
       alpha = check_number(alpha, "alpha", finite = TRUE),
       beta = check_number(beta, "beta", finite = TRUE),
       minSize = check_whole(minSize, "minSize", lower = -.Machine$integer.max))
}
