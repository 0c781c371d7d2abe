# Frozen outputs of the analysis on generated images (tools/make-golden.R).
# Every element of the result and every console line must stay identical:
# speed work on the search may change how it runs, never what it returns.

test_that("generated images still give the frozen results, bit for bit", {
  golden <- readRDS(test_path("fixtures", "golden.rds"))
  cases <- golden_cases()
  expect_setequal(names(cases), names(golden))
  for (name in names(cases)) {
    case <- cases[[name]]()
    frozen <- golden[[name]]
    # the generator itself must not drift, or the comparison means nothing
    expect_identical(case$image, frozen$image, label = paste(name, "image"))
    run <- golden_run(case)
    expect_identical(run$lines, frozen$lines, label = paste(name, "console"))
    expect_identical(run$result, frozen$result, label = paste(name, "result"))
  }
})
