#!/bin/sh
# Builds the package, runs R CMD check --no-manual on the tarball (which
# installs it and runs the testthat suite) and prints testthat's counts as
# "N passed, N failed".  Fails when the check shows an error or a warning.
# The check directory is $QUARNEL_CHECK_DIR, or a new temporary folder.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${QUARNEL_CHECK_DIR:-$(mktemp -d)}
mkdir -p "$out"
cd "$out"
rm -f quarnel_*.tar.gz
R CMD build --no-build-vignettes "$repo"
tarball=$(ls quarnel_*.tar.gz)
status=0
R CMD check --no-manual "$tarball" || status=$?

log=quarnel.Rcheck/tests/testthat.Rout
[ -f "$log" ] || log=quarnel.Rcheck/tests/testthat.Rout.fail
counts=$(grep -E '^\[ FAIL [0-9]+ \| WARN [0-9]+ \| SKIP [0-9]+ \| PASS [0-9]+ \]' "$log" 2>/dev/null | tail -n 1 || true)
if [ -z "$counts" ]; then
  [ -f "$log" ] && tail -n 40 "$log"
  echo "0 passed, 1 failed"
  exit 1
fi
failed=$(echo "$counts" | sed -E 's/.*FAIL ([0-9]+).*/\1/')
passed=$(echo "$counts" | sed -E 's/.*PASS ([0-9]+).*/\1/')
skipped=$(echo "$counts" | sed -E 's/.*SKIP ([0-9]+).*/\1/')
if grep -qE '^Status: .*(ERROR|WARNING)' quarnel.Rcheck/00check.log; then
  grep -E '(ERROR|WARNING)' quarnel.Rcheck/00check.log || true
  status=1
fi
[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed, $skipped skipped"
exit "$status"
