#!/bin/sh
# Fuzzes the BMP decoder for SECONDS (default 60), and the default
# detector's native filters for DETECTOR_SECONDS (default 0: none): builds
# the libFuzzer harnesses with AddressSanitizer and UndefinedBehaviorSanitizer, writes the
# seeds with the package's fixture writer, replays the kept regression
# inputs, then fuzzes.  Exits non-zero on a crash, a leak, a hang (an input
# that takes more than 10 s) or a failed check of the harness.  Uses the
# clang++ the machine has (or $FUZZ_CXX), else installs the clang that
# Debian's apt sources offer, and its fuzzer runtime when it is missing.
# The working corpus and any crashing input stay in fuzz/build/.
set -eu
seconds=${1:-60}
detector_seconds=${2:-0}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$here/build
. "$repo/.ci/lib.sh"

cxx=${FUZZ_CXX:-$(fuzz_compiler)}
command -v Rscript >/dev/null 2>&1 || apt_install r-base-core

mkdir -p "$build/corpus" "$build/artifacts" "$build/detector_corpus"
compile() {
  "$cxx" -std=c++17 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$here/harness.cpp" "$repo/src/image/bmp_decoder.cpp" \
    "$repo/src/image/bmp_image.cpp" -o "$build/bmp_fuzzer"
  "$cxx" -std=c++17 -g -O1 -fno-omit-frame-pointer -pthread \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$here/detector_harness.cpp" "$repo/src/detect/ridge.cpp" \
    "$repo/src/detect/straight.cpp" "$repo/src/detect/clusters.cpp" \
    "$repo/src/detect/evidence.cpp" "$repo/src/analysis/workers.cpp" \
    -o "$build/detector_fuzzer"
}
if ! compile 2>"$build/compile.log"; then
  # the fuzzer and sanitizer runtimes come in a package of their own
  apt_install "$(fuzz_runtime_package "$cxx")"
  compile
fi

rm -rf "$build/seeds"
(cd "$repo" && Rscript fuzz/make-seeds.R "$build/seeds")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# every crashing input ever found, replayed first
fixtures=$(ls "$repo"/tests/testthat/fixtures/fuzz-*.bmp 2>/dev/null || true)
if [ -n "$fixtures" ]; then
  # shellcheck disable=SC2086
  "$build/bmp_fuzzer" -timeout=10 $fixtures
fi

"$build/bmp_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/bmp.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$build/corpus" "$build/seeds"
echo "fuzzing the BMP decoder for $seconds s: no crash, leak or hang"

if [ "$detector_seconds" -gt 0 ]; then
  "$build/detector_fuzzer" -max_total_time="$detector_seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=5000 -artifact_prefix="$build/artifacts/detector-" -print_final_stats=1 \
    "$build/detector_corpus"
  echo "fuzzing the detector's filters for $detector_seconds s: no crash, leak or hang"
fi
