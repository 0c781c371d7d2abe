#!/usr/bin/env bash
# Fuzzes for a bounded time (default 60 s): about half on the BMP decoder's
# libFuzzer harness and a tenth on the default detector's native filters
# (fuzz/run.sh installs a clang and its fuzzer runtime when they are
# missing), a tenth on random images through quarnel()'s default call
# (fuzz/detector.R), one third on read_image()'s PNG, JPEG and TIFF doors (fuzz/readers.R, with the package installed into a temporary
# library when it is not installed).  Fails on a crash, a leak or a hang.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
total=${1:-60}
readers=$((total / 3))
detector=$((total / 10))
sh fuzz/run.sh $((total - readers - 2 * detector)) "$detector"
if ! Rscript -e 'suppressPackageStartupMessages(library(quarnel))' >/dev/null 2>&1; then
  lib=$(mktemp -d)
  R CMD INSTALL --no-test-load -l "$lib" . >"$lib/install.log" 2>&1 || { cat "$lib/install.log"; exit 1; }
  export R_LIBS="$lib${R_LIBS:+:$R_LIBS}"
fi
Rscript fuzz/readers.R "$readers" fuzz/build/readers
Rscript fuzz/detector.R "$detector"
