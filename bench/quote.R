# The last run's tables, written where the READMEs quote them: bench/table.md
# holds them whole, and README.md and bench/README.md get them between the
# lines "<!-- bench/run.R: begin -->" and "<!-- bench/run.R: end -->", so
# that every figure they state comes from the last run.  Sourced by
# bench/run.R.

# A data frame as a Markdown pipe table.
markdown_table <- function(df) {
  cells <- vapply(df, function(col) as.character(col), character(nrow(df)))
  if (is.null(dim(cells))) cells <- matrix(cells, nrow = nrow(df))
  c(paste0("| ", paste(names(df), collapse = " | "), " |"),
    paste0("|", paste(rep("---", ncol(df)), collapse = "|"), "|"),
    apply(cells, 1L, function(row) paste0("| ", paste(row, collapse = " | "), " |")))
}

# Replaces what lies between the markers in `file` with `lines`; a file
# without the markers is left as it is.
quote_into <- function(file, lines) {
  if (!file.exists(file)) return(invisible(FALSE))
  text <- readLines(file, warn = FALSE)
  begin <- which(text == "<!-- bench/run.R: begin -->")
  end <- which(text == "<!-- bench/run.R: end -->")
  if (length(begin) != 1L || length(end) != 1L || end < begin) return(invisible(FALSE))
  writeLines(c(text[seq_len(begin)], lines, text[end:length(text)]), file)
  invisible(TRUE)
}

quote_tables <- function(root, lines) {
  writeLines(lines, file.path(root, "bench", "table.md"))
  for (f in file.path(root, c("README.md", file.path("bench", "README.md")))) quote_into(f, lines)
}
