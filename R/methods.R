# Methods for the result of quarnel().  They read the native list and the
# attributes "grid", "params" and "image"; none of them changes the object.

crack_columns <- c("length", "size", "start_x", "start_y", "end_x", "end_y")

crack_records <- function(x) {
  v <- x[["cracks"]]
  n <- length(v) %/% 6L
  m <- matrix(v, ncol = 6L, byrow = TRUE)
  out <- list(length = m[, 1L])
  for (j in 2:6) out[[crack_columns[j]]] <- as.integer(m[, j])
  # rows as in the image that was given
  out$start_x <- input_rows(x, out$start_x)
  out$end_x <- input_rows(x, out$end_x)
  out
}

format_params <- function(p) {
  sprintf("threshold %s, alpha %s, beta %s, minSize %s",
          format(p$threshold), format(p$alpha), format(p$beta), format(p$minSize))
}

print.quarnel <- function(x, ...) {
  check_result(x)
  t <- crack_records(x)
  n <- length(t$length)
  cat(sprintf("quarnel: %d %s in a %s\n", n, if (n == 1L) "crack" else "cracks",
              grid_text(attr(x, "grid"))))
  if (n > 0L) {
    i <- which.max(t$length)
    cat(sprintf("longest: %s pixels, from (%d, %d) to (%d, %d), cluster of %d pixels\n",
                format(t$length[i], digits = 6), t$start_x[i], t$start_y[i],
                t$end_x[i], t$end_y[i], t$size[i]))
  }
  cat(format_params(attr(x, "params")), "\n", sep = "")
  invisible(x)
}

summary.quarnel <- function(object, pixel_size = 1, class_limits = NULL, unit = NULL, ...) {
  check_result(object)
  t <- crack_records(object)
  dist <- function(v) {
    v <- as.double(v)
    if (length(v) == 0L) return(stats::setNames(rep(NA_real_, 6L), quantile_names))
    q <- stats::quantile(v, c(0, 0.25, 0.5), names = FALSE)
    r <- stats::quantile(v, c(0.75, 1), names = FALSE)
    stats::setNames(c(q, mean(v), r), quantile_names)
  }
  in_unit <- !missing(pixel_size) || !is.null(unit)
  unit <- table_unit(unit, in_unit)
  pixel_size <- check_pixel_size(pixel_size)
  classes <- width_classes(class_limits, in_unit, unit)
  table <- crack_table(object, pixel_size = pixel_size, unit = unit)
  g <- attr(object, "grid")
  area <- as.double(g[["W"]]) * g[["H"]] * pixel_size^2
  widest <- if (nrow(table)) which.max(table$max_width) else integer()
  structure(
    list(cracks = length(t$length),
         total_length = sum(t$length),
         clustered_pixels = sum(as.double(t$size)),
         distribution = rbind(length = dist(t$length), size = dist(t$size)),
         grid = g,
         params = attr(object, "params"),
         pixel_size = pixel_size,
         unit = unit,
         network_length = sum(table$network_length),
         density = if (area > 0) sum(table$network_length) / area else NA_real_,
         widest = table[widest, c("crack", "max_width", "median_width"), drop = FALSE],
         width_classes = class_counts(table$median_width, classes)),
    class = "summary.quarnel")
}

# Millimetres in one unit of each length unit the named classes are given in.
unit_in_mm <- c(mm = 1, cm = 10, m = 1000, um = 0.001, "\u00b5m" = 0.001, `in` = 25.4)

quantile_names <- c("Min.", "1st Qu.", "Median", "Mean", "3rd Qu.", "Max.")

# The grading classes of a crack's median width: upper limits of all but
# the widest class, in the table's unit.  The named classes are defined in
# millimetres (below 0.1, 0.3 and 1 mm) and given in any unit of length
# known here; for any other unit the caller gives the limits.
width_classes <- function(limits, in_unit, unit = "mm") {
  if (is.null(limits)) {
    if (in_unit && unit != "px") {
      mm <- unit_in_mm[unit]
      if (is.na(mm))
        stop(sprintf(paste0("'class_limits' must be given for the unit \"%s\": the named ",
                            "width classes are defined in mm (hairline below 0.1 mm, fine ",
                            "below 0.3 mm, medium below 1 mm), and their limits are known in ",
                            "%s"), unit, paste(names(unit_in_mm), collapse = ", ")),
             call. = FALSE)
      return(list(limits = c(0.1, 0.3, 1) / mm[[1L]],
                  labels = c("hairline", "fine", "medium", "wide")))
    }
    return(list(limits = c(1.5, 2.5, 5.5), labels = c("1", "2", "3-5", "over 5")))
  }
  if (!is.numeric(limits) || !length(limits) || anyNA(limits) || any(!is.finite(limits)) ||
      any(limits <= 0) || is.unsorted(limits, strictly = TRUE))
    stop("'class_limits' must be NULL or increasing positive finite numbers", call. = FALSE)
  lo <- c(0, limits)
  hi <- c(limits, Inf)
  list(limits = as.double(limits),
       labels = ifelse(is.finite(hi), paste0(as.character(lo), "-", as.character(hi)),
                       paste("over", as.character(limits[length(limits)]))))
}

class_counts <- function(widths, classes) {
  k <- findInterval(widths, classes$limits) + 1L
  stats::setNames(tabulate(k, length(classes$labels)), classes$labels)
}

print.summary.quarnel <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  if (!is.numeric(digits) || length(digits) != 1L || is.na(digits) || digits != trunc(digits) ||
      digits < 1 || digits > 22)
    stop("'digits' must be a single whole number from 1 to 22", call. = FALSE)
  cat(sprintf("quarnel: %d %s in a %s\n", x$cracks,
              if (x$cracks == 1L) "crack" else "cracks", grid_text(x$grid)))
  cat(format_params(x$params), "\n", sep = "")
  if (x$cracks > 0L) {
    cat(sprintf("total crack length %s pixels; %s pixels in the reported clusters\n",
                format(x$total_length, digits = digits), format(x$clustered_pixels)))
    cat("\n")
    print(signif(x$distribution, digits), ...)
    # (a summary list put together by hand may lack the network fields)
    if (!is.null(x$network_length)) {
      unit <- if (is.null(x$unit) || identical(x$unit, "px")) {
                if (x$pixel_size == 1) "pixels"
                else sprintf("pixel_size units (1 pixel = %s)", format(x$pixel_size))
              } else sprintf("%s (1 pixel = %s %s)", x$unit, format(x$pixel_size), x$unit)
      cat(sprintf("\nnetwork length %s, density %s per unit area, widest crack %d (%s), in %s\n",
                  format(x$network_length, digits = digits), format(x$density, digits = digits),
                  x$widest[[if ("crack" %in% names(x$widest)) "crack" else "id"]],
                  format(x$widest$max_width, digits = digits), unit))
      cat("cracks per width class (median width): ",
          paste(names(x$width_classes), x$width_classes, sep = " ", collapse = ", "), "\n",
          sep = "")
    }
  }
  invisible(x)
}

as.data.frame.quarnel <- function(x, row.names = NULL, optional = FALSE, ...) {
  check_result(x, needs = character())
  t <- crack_records(x)
  if (is.null(row.names)) {
    row.names <- seq_along(t$length)
  } else if (length(row.names) != length(t$length) || anyDuplicated(row.names) || anyNA(row.names)) {
    stop(sprintf("'row.names' must be NULL or %d distinct names, one per crack",
                 length(t$length)), call. = FALSE)
  }
  structure(t, class = "data.frame", row.names = row.names)
}
