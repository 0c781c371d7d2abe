# The build rules, read from the source tree (absent from an installed or
# checked copy, where this skips).

test_that("src/Makevars lists every header, so that an in-place install rebuilds after a change", {
  src <- test_path("..", "..", "src")
  skip_if_not(file.exists(file.path(src, "Makevars")), "no source tree")
  lines <- readLines(file.path(src, "Makevars"))
  # the HEADERS line and its continuation lines
  first <- grep("^HEADERS = ", lines)
  last <- first
  while (grepl("\\\\$", lines[last])) last <- last + 1L
  text <- paste(sub("\\\\$", "", lines[first:last]), collapse = " ")
  listed <- strsplit(trimws(sub("^HEADERS = ", "", text)), "[[:space:]]+")[[1]]
  on_disk <- sort(list.files(src, pattern = "\\.h$", recursive = TRUE))
  expect_identical(sort(listed), on_disk)
  expect_true(any(lines == "$(OBJECTS): $(HEADERS)"))
  # one Makevars for every platform: R takes Makevars.win or Makevars.ucrt
  # over it on Windows, so a copy would drift
  expect_false(any(file.exists(file.path(src, c("Makevars.win", "Makevars.ucrt")))))
})
