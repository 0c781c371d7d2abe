# Says in words why a path cannot be read as an image file, or returns NULL
# for a regular file that opens.  The look is native and never blocks: a
# FIFO without a writer is named, not opened for reading.  `info$size` is the
# file's length when it is regular.
file_refusal <- function(file, path) {
  info <- .Call("quarnel_file_kind", path, PACKAGE = "quarnel")
  why <- switch(info$kind,
    regular = NULL,
    missing = if (is_absolute_path(path)) "no such file" else
      sprintf("no such file (a relative path, looked for in the working directory '%s')",
              getwd()),
    directory = "it is a directory, not a file",
    not_regular = paste("it is not a regular file (a FIFO, a socket or a device),",
                        "and only regular files are read"),
    no_permission = "no permission to read it",
    name_too_long = "its name is longer than the operating system allows",
    sprintf("it cannot be opened: %s", info$error))
  list(why = why, size = info$size)
}

is_absolute_path <- function(path) {
  grepl("^(/|~|[A-Za-z]:[/\\\\]|[/\\\\]{2})", path)
}

# The checked path of a reader's 'file' argument, with the home folder
# expanded.  Only a name that starts with "~" goes through path.expand(),
# which warns about and cannot take names longer than PATH_MAX: every other
# name reaches the file system whole.
checked_path <- function(file) {
  if (!is.character(file) || length(file) != 1L || is.na(file) || !nzchar(file))
    stop("'file' must be a single, non-empty file path", call. = FALSE)
  if (startsWith(file, "~")) path.expand(file) else file
}

# The message of a file refused for its length.
truncation_text <- function(size, needed) {
  sprintf(paste("the file is truncated: it has %.0f bytes, its pixel data needs %.0f",
                "(allow_truncated = TRUE reads it with the missing pixels as NA)"),
          size, needed)
}
