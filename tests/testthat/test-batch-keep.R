# A batch that keeps what it found: crack numbers within each file, the
# per-file results, columns of the crack table; and the same batch on a
# future plan.

with_fixtures <- function(code) {
  dir <- tempfile("batch")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  code(unname(batch_fixtures(dir)), dir)
}

test_that("cracks are numbered within each file, and kept results give figures and tables", {
  with_fixtures(function(paths, dir) {
    files <- c(paths, paths[1])
    tab <- quarnel_files(files, 100, minSize = 0, keep = TRUE,
                         columns = c("median_width", "orientation", "branches"))
    expect_identical(tab$crack, c(1:2, 1:2, 1:2))
    # median_width is a batch column already; the others follow the batch's own
    expect_identical(names(tab)[-seq_along(quarnel:::batch_columns)], c("orientation", "branches"))
    results <- attr(tab, "results")
    expect_length(results, length(files))
    for (i in seq_along(files)) {
      r <- results[[i]]
      expect_s3_class(r, "quarnel")
      expect_null(attr(r, "image"))  # the photo stays in its file
      expect_identical(attr(r, "file"), normalizePath(files[i]))
      want <- crack_table(iface_quiet(quarnel(files[i], 100, minSize = 0)))
      rows <- which(tab$file == files[i])[seq_len(nrow(want))]
      expect_identical(tab$median_width[rows], want$median_width)
      expect_identical(tab$branches[rows], want$branches)
      expect_identical(unclass(r)[1:3], unclass(iface_quiet(quarnel(files[i], 100, minSize = 0)))[1:3])
    }
    # the figure of one file reads its photo again
    if (capabilities("png")) {
      shown <- drawn(record_drawing(plot(results[[3]])), "image")[[1]]
      expect_identical(shown$z, t(1L + read_image(files[3])))
    }
    # with a pixel size, the table's columns come in its unit
    scaled <- quarnel_files(paths, 100, minSize = 0, pixel_size = 0.5, columns = "median_width")
    expect_identical(names(scaled), quarnel:::batch_columns)
    expect_identical(scaled$median_width, tab$median_width[1:4] * 0.5)
    # a failed file keeps no result; no file has no columns of another type
    bad <- file.path(dir, "missing.bmp")
    failing <- suppressWarnings(quarnel_files(c(bad, paths[2]), 100, keep = TRUE,
                                              columns = "branches"))
    expect_identical(attr(failing, "results")[1], list(NULL))
    expect_identical(typeof(failing$branches), "integer")
    expect_null(attr(quarnel_files(paths[1], 100), "results"))
    expect_identical(nrow(rbind_batches(tab, tab)), 2L * nrow(tab))
    expect_error(rbind_batches(tab, quarnel_files(paths, 100, minSize = 0)),
                 "the same columns")
  })
})

test_that("batch keep, columns and use_future are checked", {
  bad <- list(
    list(quote(quarnel_files("a.bmp", keep = NA)), "'keep' must be TRUE or FALSE"),
    list(quote(quarnel_files("a.bmp", columns = "colour")), "'columns' must be NULL or names of crack_table() columns"),
    list(quote(quarnel_files("a.bmp", use_future = "yes")), "'use_future' must be NULL, TRUE or FALSE"))
  for (case in bad) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE)
  skip_if_not_installed("future.apply")
  expect_error(quarnel_files("a.bmp", cores = 2, use_future = TRUE), "leave out 'cores' and 'cl'")
})

test_that("a batch on a future plan equals the local batch, failures and report alike", {
  skip_if_not_installed("future")
  skip_if_not_installed("future.apply")
  with_fixtures(function(paths, dir) {
    missing_file <- file.path(dir, "missing.bmp")
    files <- c(paths, missing_file, paths[1])
    local <- suppressWarnings(quarnel_files(files, 100, minSize = 0, keep = TRUE,
                                            columns = "median_width"))
    old <- future::plan()
    on.exit(future::plan(old), add = TRUE)
    plans <- list(sequential = quote(future::plan(future::sequential)))
    # worker processes take a few seconds to start, far too slow under valgrind
    if (!under_checker())
      plans$multisession <- quote(future::plan(future::multisession, workers = 2))
    for (name in names(plans)) {
      eval(plans[[name]])
      expect_warning(
        on_plan <- quarnel_files(files, 100, minSize = 0, keep = TRUE, columns = "median_width",
                                 use_future = if (name == "sequential") TRUE),
        "1 of 5 files could not be analysed")
      expect_identical(cracks_only(on_plan)[names(local)], cracks_only(local)[names(local)],
                       label = name)
      expect_identical(untimed(on_plan), untimed(local), label = name)
      expect_identical(attr(on_plan, "failed"), missing_file)
      expect_identical(lapply(attr(on_plan, "results"), unclass),
                       lapply(attr(local, "results"), unclass), label = name)
    }
    # the plan set is followed by default; FALSE keeps the batch here
    expect_true(quarnel:::on_future_plan(NULL, 1L, NULL) == !under_checker())
    expect_false(quarnel:::on_future_plan(FALSE, 1L, NULL))
    expect_false(quarnel:::on_future_plan(NULL, 2L, NULL))
  })
})
