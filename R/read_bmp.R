# A BMP file as an integer matrix in rbmp's layout: row 1 is the picture's
# bottom row, column 1 its left column.
read_bmp <- function(file) {
  got <- bmp_grey(file)
  if (!is.null(got$problem))
    stop(got$problem, call. = FALSE)
  for (w in got$warnings) warning(w, call. = FALSE)
  got$matrix
}

# Reads one file through rbmp and reports, as data, either the grey matrix
# or what went wrong.  The failure result is told from a real 1 x 1 image by
# the reader's status, never by its shape; the reader's own warnings are
# kept so that the caller decides whether they are raised.
bmp_grey <- function(file) {
  if (!is.character(file) || length(file) != 1L || is.na(file) || !nzchar(file))
    stop("'file' must be a single, non-empty file path", call. = FALSE)
  path <- path.expand(file)
  warnings <- character()
  r <- withCallingHandlers(
    rbmp(path),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  status <- attr(r, "status")
  if (!identical(status, "ok")) {
    why <- if (length(warnings)) paste(warnings, collapse = "; ")
           else paste("reader status", paste(status, collapse = " "))
    return(list(matrix = NULL, warnings = warnings,
                problem = sprintf("cannot read '%s' as a 24-bit BMP file: %s", file, why)))
  }
  grey <- r$matrix
  dim(grey) <- c(if (r$width > 0L) length(grey) %/% r$width else 0L, r$width)
  list(matrix = grey, warnings = warnings, problem = NULL)
}
