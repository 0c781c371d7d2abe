# Writes tests/testthat/fixtures/golden.rds: for every case of
# golden_cases() the image and what the installed package returns and
# prints for it.  Run from the repository root with the package installed:
#   Rscript tools/make-golden.R
# Regenerate only when a change of results is intended; the golden tests
# exist to show that speed work leaves every bit as it was.
source("tests/testthat/helper-images.R")
library(quarnel)
cases <- golden_cases()
golden <- lapply(cases, function(make) {
  case <- make()
  run <- golden_run(case)
  list(image = case$image, result = run$result, lines = run$lines)
})
for (name in names(golden)) {
  g <- golden[[name]]
  cat(sprintf("%-20s %4d x %-4d clusters %3d  %s\n", name, nrow(g$image), ncol(g$image),
              length(g$result$crackclusters), g$lines[1]))
}
saveRDS(golden, "tests/testthat/fixtures/golden.rds", version = 2)
