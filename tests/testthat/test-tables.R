# Every table of cracks keeps one shape: the same columns of the same types
# with and without cracks and with and without a pixel size, `crack` for the
# crack's number, lengths and widths in the unit with their pixel values.

column_types <- function(tab) vapply(tab, function(col) class(col)[1L], "")

test_that("every table has the same columns and types with or without cracks and pixel_size", {
  m <- matrix(200, 30, 40)
  m[8, 5:35] <- 40
  m[9:25, 20] <- 40
  full <- quarnel(m, threshold = 100, minSize = 2, quiet = TRUE)
  none <- quarnel(matrix(200, 6, 7), threshold = 100, quiet = TRUE)
  tables <- list(
    crack_table = function(x, ...) crack_table(x, ...),
    crack_widths = function(x, ...) crack_widths(x, ...),
    crack_network = function(x, ...) crack_network(x, ...),
    crack_paths = function(x, ...) crack_paths(x, ...),
    "crack_paths, branches" = function(x, ...) crack_paths(x, branches = TRUE, ...),
    "crack_paths, WKT" = function(x, ...) crack_paths(x, wkt = TRUE, ...),
    as.data.frame = function(x, ...) as.data.frame(x))
  for (name in names(tables)) {
    make <- tables[[name]]
    forms <- list(make(full), make(full, pixel_size = 0.2), make(none),
                  make(none, pixel_size = 0.2))
    expect_gt(nrow(forms[[1]]), 0L, label = name)
    expect_identical(nrow(forms[[3]]), 0L, label = name)
    for (k in 2:4)
      expect_identical(column_types(forms[[k]]), column_types(forms[[1]]),
                       label = paste(name, k))
    # (as.data.frame() is the native element's table, its rows named by crack)
    if (name != "as.data.frame") expect_identical(names(forms[[1]])[1L], "crack", label = name)
  }
  shape <- column_types(crack_table(none))
  expect_identical(unname(shape[c("orientation", "tortuosity", "elongation")]),
                   rep("numeric", 3))
  expect_identical(length(crack_network(none)), length(crack_network(full)))
})

test_that("lengths and widths are in the unit, their pixel values beside them", {
  m <- matrix(200, 30, 40)
  m[8:9, 5:35] <- 40
  x <- quarnel(m, threshold = 100, minSize = 2, quiet = TRUE)
  cases <- list(
    list(crack_table, c("length", "mean_width", "median_width", "max_width", "area_width",
                        "network_length")),
    list(crack_widths, c("length", "mean_width", "median_width", "max_width", "area_width")),
    list(crack_network, c("length", "mean_width")))
  for (case in cases) {
    px <- case[[1]](x)
    mm <- case[[1]](x, pixel_size = 0.5)
    cm <- case[[1]](x, pixel_size = 0.05, unit = "cm")
    expect_identical(attr(px, "unit"), "px")
    expect_identical(attr(mm, "unit"), "mm")
    expect_identical(attr(cm, "unit"), "cm")
    for (col in case[[2]]) {
      expect_identical(px[[col]], px[[paste0(col, "_px")]], label = col)
      expect_identical(mm[[paste0(col, "_px")]], px[[col]], label = col)
      expect_equal(mm[[col]], px[[col]] * 0.5, label = col)
    }
  }
  expect_output(print(crack_table(x, pixel_size = 0.5)),
                "lengths and widths in mm \\(1 pixel = 0.5 mm\\), the _px columns in pixels")
  expect_output(print(crack_table(x)[c("crack", "length")]), "^  crack")
  # a part of a table keeps its unit
  expect_identical(attr(crack_table(x, pixel_size = 0.5)[, 1:3], "unit"), "mm")
  expect_error(crack_table(x, unit = 3), "'unit' must be NULL or a single name")
})

test_that("the old column names still read, each with one warning a session", {
  session <- get("quarnel_session", envir = asNamespace("quarnel"))
  on.exit(rm(list = grep("^alias_", ls(session), value = TRUE), envir = session))
  rm(list = grep("^alias_", ls(session), value = TRUE), envir = session)
  m <- matrix(200, 30, 40)
  m[8, 5:35] <- 40
  x <- quarnel(m, threshold = 100, minSize = 2, quiet = TRUE)
  tab <- crack_table(x)
  w <- crack_widths(x)
  cases <- list(
    list(function() tab$id, tab$crack, "'id' is deprecated: it is now 'crack'"),
    list(function() w$mean, w$mean_width, "'mean' is deprecated: it is now 'mean_width'"),
    list(function() w[["median"]], w$median_width, "'median' .* 'median_width'"),
    list(function() w[, "max"], w$max_width, "'max' .* 'max_width'"),
    list(function() summary(x)$widest$id, 1L, NA))
  for (case in cases) {
    if (is.na(case[[3]])) {
      expect_identical(case[[1]](), case[[2]])
    } else {
      expect_warning(got <- case[[1]](), case[[3]])
      expect_identical(got, case[[2]])
      expect_no_warning(case[[1]]())
    }
  }
  expect_identical(tab[tab$length > 0, "id"], tab$crack)
  expect_null(tab$nothing)
  # the batch's length in the unit, once real_length
  file <- tempfile(fileext = ".bmp")
  on.exit(unlink(file), add = TRUE)
  write_grey_bmp(file, matrix(as.integer(m), nrow(m)))
  batch <- quarnel_files(file, 100, minSize = 2, pixel_size = 0.5)
  expect_warning(real <- batch$real_length, "'real_length' is deprecated: it is now 'length'")
  expect_identical(real, batch$length)
  expect_identical(batch$length, batch$length_px * 0.5)
})

test_that("summary gives the width classes in its unit", {
  m <- matrix(200, 40, 60)
  m[10, 5:55] <- 40
  m[25:28, 5:55] <- 40
  x <- quarnel(m, threshold = 100, minSize = 2, quiet = TRUE)
  mm <- summary(x, pixel_size = 0.1)
  cases <- list(list(unit = "cm", pixel_size = 0.01), list(unit = "um", pixel_size = 100),
                list(unit = "m", pixel_size = 1e-4), list(unit = "mm", pixel_size = 0.1))
  for (case in cases) {
    s <- do.call(summary, c(list(x), case))
    expect_identical(s$width_classes, mm$width_classes, label = case$unit)
    expect_identical(s$unit, case$unit)
    expect_match(capture.output(print(s)), sprintf("in %s \\(1 pixel = ", case$unit),
                 all = FALSE)
  }
  expect_identical(sum(mm$width_classes), 2L)
  expect_error(summary(x, pixel_size = 0.1, unit = "ft"),
               "'class_limits' must be given for the unit \"ft\".*defined in mm")
  expect_identical(summary(x, pixel_size = 0.1, unit = "ft", class_limits = 0.3)$width_classes,
                   c(`0-0.3` = 1L, `over 0.3` = 1L))
})
