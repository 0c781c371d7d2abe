# What a batch keeps beside its crack rows: columns of crack_table() asked
# for by name, and each file's result for a figure or a table later.

# The columns of crack_table() that a batch can add, with their types for
# a table without rows.
table_column_types <- list(median_width = double(), area_width = double(),
                           orientation = double(), tortuosity = double(),
                           elongation = double(), network_length = double(),
                           branches = integer(), junctions = integer(),
                           smooth_length = double(), mean_width = double(),
                           max_width = double())

check_batch_columns <- function(columns, pixel_size) {
  if (is.null(columns)) return(NULL)
  known <- names(table_column_types)
  if (!is.character(columns) || anyNA(columns) || !all(columns %in% known))
    stop("'columns' must be NULL or names of crack_table() columns: ",
         paste(sort(known), collapse = ", "), call. = FALSE)
  unique(columns)
}

# The rows of one file with the asked-for columns of its crack table, in
# the unit of the pixel size when there is one (as crack_table() gives them).
with_table_columns <- function(rows, r, settings) {
  wanted <- setdiff(settings$columns, names(rows))
  if (!length(wanted)) return(rows)
  table <- crack_table(r, pixel_size = if (is.null(settings$pixel_size)) 1 else settings$pixel_size)
  for (col in wanted) rows[[col]] <- table[[col]]
  rows
}

# A file's result as a batch keeps it: without the image, which would hold
# the whole photo in memory for every file of the batch, but with the
# file's path, from which plot() reads the photo again.
kept_result <- function(r, file) {
  attr(r, "image") <- NULL
  attr(r, "photo") <- NULL
  attr(r, "file") <- normalizePath(file, mustWork = FALSE)
  r
}
