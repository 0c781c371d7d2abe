#!/usr/bin/env bash
# Runs the whole test suite (small cases, with the gctorture runs) once, in shards side by side, under valgrind's memcheck with
# full leak checking.  Suppressions cover R's own allocations only, so any
# invalid access or leak that involves the package's code fails this step.
# Forked children (parallel workers) are not reported: they end by a signal,
# with R's allocations in flight; the same code runs in the main process too.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/.ci/lib.sh"

ensure_r_toolchain
command -v valgrind >/dev/null 2>&1 || apt_install valgrind

src=$(source_copy "$repo")
lib=$(mktemp -d)
trap 'rm -rf "$src" "$lib" "$lib.install.log"' EXIT
R CMD INSTALL -l "$lib" "$src" >"$lib.install.log" 2>&1 || { cat "$lib.install.log"; exit 1; }

unset QUARNEL_LARGE_TESTS
export QUARNEL_CHECKER=valgrind
run_suite_shards R -d "valgrind --leak-check=full --error-exitcode=1 --track-origins=yes --num-callers=30 \
  --child-silent-after-fork=yes \
  --suppressions=$repo/.ci/valgrind.supp" \
  --vanilla --quiet -f "$repo/.ci/run-suite.R" --args "$lib" "$src/tests/testthat"
