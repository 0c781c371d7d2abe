#!/usr/bin/env bash
# Runs the BMP decoder's libFuzzer harness for a bounded time; it fails on a
# crash, a leak or a hang.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/.ci/lib.sh"
seconds=${1:-60}

if [ ! -f "$repo/fuzz/run.sh" ]; then
  echo "fuzz: no harness in this tree (fuzz/run.sh)"
  exit 1
fi
command -v clang++-14 >/dev/null 2>&1 || apt_install clang-14
ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  apt_install libclang-rt-14-dev
cd "$repo"
sh fuzz/run.sh "$seconds"
