# What every table of cracks shares: `crack` is the crack's number, a
# measure has one name in every table, and a length or width comes in the
# unit of the pixel size with its value in pixels beside it (suffix _px).
# The unit is the table's attribute "unit".

# Old column names still read, each with a warning once a session.
column_aliases <- c(id = "crack", real_length = "length", mean = "mean_width",
                    median = "median_width", max = "max_width")

# The unit of a table: NULL is pixels without a pixel size and millimetres
# with one (the unit of the named width classes).
table_unit <- function(unit, scaled) {
  if (is.null(unit)) return(if (scaled) "mm" else "px")
  if (!is.character(unit) || length(unit) != 1L || is.na(unit) || !nzchar(unit))
    stop("'unit' must be NULL or a single name of the unit of 'pixel_size', such as \"mm\"",
         call. = FALSE)
  unit
}

# Measures in pixels as the pairs of columns `name` (times the pixel size)
# and `name_px`, always doubles.
with_px <- function(measures, pixel_size) {
  out <- list()
  for (name in names(measures)) {
    v <- as.double(measures[[name]])
    out[[name]] <- v * pixel_size
    out[[paste0(name, "_px")]] <- v
  }
  out
}

as_crack_table <- function(df, unit, pixel_size) {
  attr(df, "unit") <- unit
  attr(df, "pixel_size") <- pixel_size
  class(df) <- c("quarnel_table", "data.frame")
  df
}

# An alias is read only where its new name is a column and it is none.
resolve_alias <- function(names_wanted, columns) {
  if (!is.character(names_wanted)) return(names_wanted)
  old <- names_wanted %in% names(column_aliases) & !(names_wanted %in% columns)
  old <- old & column_aliases[names_wanted] %in% columns
  for (name in unique(names_wanted[old])) warn_alias(name)
  names_wanted[old] <- column_aliases[names_wanted[old]]
  names_wanted
}

warn_alias <- function(name) {
  key <- paste0("alias_", name)
  if (isTRUE(quarnel_session[[key]])) return(invisible())
  quarnel_session[[key]] <- TRUE
  warning(sprintf("the column '%s' is deprecated: it is now '%s' (said once per session)",
                  name, column_aliases[[name]]), call. = FALSE)
}

`$.quarnel_table` <- function(x, name) {
  name <- resolve_alias(name, names(x))
  .subset2(x, name, exact = TRUE)
}

`[[.quarnel_table` <- function(x, i, ...) {
  if (is.character(i) && length(i) == 1L) i <- resolve_alias(i, names(x))
  NextMethod()
}

`[.quarnel_table` <- function(x, i, j, ...) {
  if (!missing(j)) {
    j <- resolve_alias(j, names(x))
  } else if (!missing(i) && nargs() == 2L) {
    i <- resolve_alias(i, names(x))
  }
  out <- NextMethod()
  # a part of the table keeps its unit
  if (is.data.frame(out)) {
    attr(out, "unit") <- attr(x, "unit")
    attr(out, "pixel_size") <- attr(x, "pixel_size")
  }
  out
}

print.quarnel_table <- function(x, ...) {
  unit <- attr(x, "unit")
  size <- attr(x, "pixel_size")
  if (!is.null(unit) && !identical(unit, "px"))
    cat(sprintf("lengths and widths in %s (1 pixel = %s %s), the _px columns in pixels\n",
                unit, format(size), unit))
  print(structure(x, class = "data.frame"), ...)
  invisible(x)
}
