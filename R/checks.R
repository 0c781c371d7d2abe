# The argument checks that the exported functions share.  Each one names the
# argument and says what it must be, in the same words wherever it is used,
# and returns the value in the type the caller goes on with.

check_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x))
    stop(sprintf("'%s' must be TRUE or FALSE", name), call. = FALSE)
  x
}

# A single positive finite number.  `or_null` says in the message that NULL
# (the argument's default, chosen by the caller) is also accepted; `finite`
# whether the message says "finite" (a plot's line width reads better without).
check_positive <- function(x, name, or_null = FALSE, finite = TRUE) {
  if (or_null && is.null(x)) return(NULL)
  if (!is.numeric(x) || length(x) != 1L || !is.finite(x) || x <= 0)
    stop(sprintf("'%s' must be %sa single positive %snumber", name,
                 if (or_null) "NULL or " else "", if (finite) "finite " else ""),
         call. = FALSE)
  as.double(x)
}

check_pixel_size <- function(pixel_size) check_positive(pixel_size, "pixel_size")

# A single number; NA and NaN pass, where the analysis gives them a meaning,
# unless `finite` asks for a finite one.
check_number <- function(x, name, or = "", finite = FALSE) {
  ok <- length(x) == 1L && is.null(dim(x)) &&
    (is.numeric(x) && !is.object(x) || is.logical(x) && is.na(x))
  if (!ok)
    stop(sprintf("'%s' must be a single number%s", name, or), call. = FALSE)
  if (finite && !is.finite(x))
    stop(sprintf("'%s' must be a single finite number, not %s", name, format(x)), call. = FALSE)
  as.double(x)
}

check_whole <- function(x, name, lower) {
  ok <- length(x) == 1L && is.numeric(x) && !is.object(x) && !is.na(x) &&
    x == trunc(x) && x >= lower && x <= .Machine$integer.max
  if (!ok) {
    what <- if (lower >= 1) sprintf("a single whole number of at least %d", lower)
            else "a single whole number"
    stop(sprintf("'%s' must be %s", name, what), call. = FALSE)
  }
  as.integer(x)
}

# A size limit: a single number of at least 0, Inf for none.
check_limit <- function(x, name) {
  if (!is.numeric(x) || length(x) != 1L || is.object(x) || is.na(x) || x < 0)
    stop(sprintf("'%s' must be a single number of at least 0 (Inf for no limit)", name),
         call. = FALSE)
  as.double(x)
}
