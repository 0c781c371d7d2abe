# A 24-bit BMP file as an integer matrix in rbmp's layout: row 1 is the
# picture's bottom row, column 1 its left column.
read_bmp <- function(file, allow_truncated = FALSE) {
  got <- bmp_grey(file, allow_truncated)
  if (!is.null(got$problem))
    stop(quarnel_file_error(got$problem))
  for (w in got$warnings) warning(w, call. = FALSE)
  got$matrix
}

# Reads one file through rbmp and reports, as data, either the grey matrix
# or what went wrong.  The failure result is told from a real 1 x 1 image by
# the reader's status, never by its shape; the reader's own warnings are
# kept so that the caller decides whether they are raised.  A file shorter
# than its pixel data is refused before rbmp allocates anything, unless
# `allow_truncated`: its missing pixels are then NA, never rbmp's -1.
bmp_grey <- function(file, allow_truncated = FALSE) {
  path <- checked_path(file)
  check_flag(allow_truncated, "allow_truncated")
  failure <- function(why)
    list(matrix = NULL, warnings = character(),
         problem = sprintf("cannot read '%s' as a 24-bit BMP file: %s", file, why))
  refusal <- file_refusal(file, path)
  if (!is.null(refusal$why)) return(failure(refusal$why))
  refused <- bmp_size_refusal(readBin(path, "raw", 26L))
  if (!is.null(refused)) return(failure(refused))
  layout <- rbmp_layout(path)
  if (!is.null(layout$far)) return(failure(layout$far))
  short <- !is.null(layout) && refusal$size < layout$needed
  if (short && !allow_truncated) return(failure(truncation_text(refusal$size, layout$needed)))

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
    return(failure(why))
  }
  # rbmp's own note on truncation speaks of -1 bytes, which never reach
  # the caller here
  warnings <- warnings[!startsWith(warnings, "BMP file is truncated")]
  grey <- r$matrix
  dim(grey) <- c(if (r$width > 0L) length(grey) %/% r$width else 0L, r$width)
  if (short) {
    grey <- missing_as_na(grey, layout, refusal$size)
    warnings <- c(warnings, sprintf(
      "'%s' is truncated: it has %.0f of the %.0f bytes its pixel data needs; %d pixels are NA",
      file, refusal$size, layout$needed, sum(is.na(grey))))
  }
  list(matrix = grey, warnings = warnings, problem = NULL)
}

# The header fields as rbmp reads them, and the bytes the pixel data needs:
# the start of the last stored row plus its pixels (its alignment bytes are
# not needed).  NULL where rbmp will refuse the file or read no pixel.
rbmp_layout <- function(path) {
  b <- as.integer(readBin(path, "raw", 30L))
  if (length(b) < 30L || b[1] + b[2] != 143L || b[29] + 256L * b[30] != 24L) return(NULL)
  field <- function(at) {
    v <- sum(b[at + 1:4] * 256^(0:3))
    if (v >= 2^31) v - 2^32 else v
  }
  wf <- field(18)
  hf <- field(22)
  iw <- abs(wf)
  ih <- abs(hf)
  if (iw * ih == 0 || iw * ih > 2^31 - 1) return(NULL)
  # rbmp takes the offset as signed and would read the header as pixels
  offset <- sum(b[10 + 1:4] * 256^(0:3))
  if (offset >= 2^31)
    return(list(far = sprintf(paste(
      "its pixel data starts at byte %.0f, beyond the 2147483647 bytes rbmp can seek to;",
      "read_image() reads it"), offset)))
  start <- max(field(10), 0)
  row_bytes <- 3 * iw + iw %% 4
  list(start = start, iw = iw, ih = ih, top_down = wf < 0 || hf < 0, row_bytes = row_bytes,
       needed = start + (ih - 1) * row_bytes + 3 * iw)
}

# Every pixel with a byte at or past the end of the file becomes NA.
missing_as_na <- function(grey, layout, size) {
  i <- seq_len(layout$ih) - 1
  whole <- pmin(pmax((size - (layout$start + i * layout$row_bytes)) %/% 3, 0), layout$iw)
  y <- if (layout$top_down) layout$ih - i else i + 1
  per_row <- numeric(layout$ih)
  per_row[y] <- whole
  grey[col(grey) > per_row[row(grey)]] <- NA_integer_
  grey
}
