#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite (small cases, with the gctorture runs) in R with
# the ASan runtime preloaded.  Any sanitizer report aborts R and fails this step.  Leaks are
# the valgrind step's business: R itself does not free everything at exit.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/.ci/lib.sh"

ensure_r_toolchain
asan=$(asan_runtime)

src=$(source_copy "$repo")
lib=$(mktemp -d)
trap 'rm -rf "$src" "$lib" "$lib.install.log"' EXIT
R_MAKEVARS_USER="$repo/.ci/asan.mk" R CMD INSTALL --no-test-load -l "$lib" "$src" >"$lib.install.log" 2>&1 ||
  { cat "$lib.install.log"; exit 1; }
grep -q -- '-fsanitize=address' "$lib.install.log" || { echo "sanitizer flags not used"; exit 1; }

unset QUARNEL_LARGE_TESTS
export QUARNEL_CHECKER=asan
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=99
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite_shards env LD_PRELOAD="$asan" R --vanilla --quiet -f "$repo/.ci/run-suite.R" --args "$lib" "$src/tests/testthat"
