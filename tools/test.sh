#!/bin/sh
# Builds the package (its vignette too: knitr's knitr engine and the
# markdown package make the HTML without pandoc; a tarball without the
# built vignette would fail the check), runs R CMD check --as-cran --no-manual on the tarball
# (which installs it and runs the testthat suite on at most 2 cores), prints
# the check's NOTEs and testthat's counts as "N passed, N failed".  Fails
# when the check shows an error or a warning; NOTEs are printed only, since a
# machine without network, pandoc or LaTeX always gets some.  The check
# directory is $QUARNEL_CHECK_DIR, or a new temporary folder.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${QUARNEL_CHECK_DIR:-$(mktemp -d)}
mkdir -p "$out"
cd "$out"
rm -f quarnel_*.tar.gz
R CMD build "$repo"
tarball=$(ls quarnel_*.tar.gz)
status=0
# the check looks for qpdf wherever inst/doc exists, to compact PDFs; the
# vignette is HTML and there is no PDF to compact, so where qpdf is not
# installed a command that does nothing stands in for it
if [ -z "${R_QPDF:-}" ] && ! command -v qpdf >/dev/null 2>&1; then
  R_QPDF=true
  export R_QPDF
fi
# the incoming checks that ask CRAN's servers are skipped: CI has no network
_R_CHECK_CRAN_INCOMING_REMOTE_=false R CMD check --as-cran --no-manual "$tarball" || status=$?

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
check_log=quarnel.Rcheck/00check.log
# each finding with its explanation: from its "* checking" line to the next
echo "==> NOTEs, WARNINGs and ERRORs of R CMD check"
awk '/^\* / { show = ($0 ~ /(NOTE|WARNING|ERROR)$/) } show' "$check_log" || true
if grep -qE '^Status: .*(ERROR|WARNING)' "$check_log"; then
  status=1
fi
[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed, $skipped skipped"
exit "$status"
