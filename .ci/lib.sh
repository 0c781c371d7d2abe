# Shared by the CI steps and fuzz/run.sh: Debian packages on demand, the
# toolchain found from what the machine has, and a clean copy of the sources
# to build from (an in-place build would leave objects in src/).  Written for
# sh (dash) and bash alike, so that the sh scripts can source it too.

ci_fail() {
  echo "CI: $*" >&2
  exit 1
}

# apt-get update runs once per shell, before the first install.
apt_install() {
  if [ -z "${apt_updated:-}" ]; then
    apt-get update -qq || ci_fail "apt-get update failed"
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null ||
    ci_fail "could not install Debian package(s): $*"
}

# The one dependency of kind PATTERN (an extended regex) that Debian
# package $1 declares, e.g. the libasan that a libgcc-N-dev pulls in.
apt_dependency() {
  apt-cache depends "$1" 2>/dev/null |
    awk -v re="^($2)\$" '$1 == "Depends:" && $2 ~ re { print $2; exit }'
}

# True when R can build a package: R itself, the C++ compiler that
# `R CMD config CXX` names, and R's headers.
r_toolchain_ok() {
  local cxx include
  command -v R >/dev/null 2>&1 || return 1
  cxx=$(R CMD config CXX 2>/dev/null) || return 1
  [ -n "$cxx" ] || return 1
  command -v "${cxx%% *}" >/dev/null 2>&1 || return 1
  include=$(R CMD config --cppflags 2>/dev/null | sed -n 's/^-I\([^ ]*\).*/\1/p')
  [ -n "$include" ] && [ -f "$include/R.h" ]
}

# R, the compiler and R's headers, installed when anything of them is missing
# (a new Debian may come with R but without g++ or r-base-dev).
ensure_r_toolchain() {
  r_toolchain_ok && return 0
  apt_install r-base-dev
  r_toolchain_ok || ci_fail "R cannot build packages after installing r-base-dev: check \`R CMD config CXX\` and \`R CMD config --cppflags\`"
}

# R packages from Debian: the test framework and the optional readers and
# progress bar that the suite tests when present.
ensure_r_packages() {
  local missing pkg
  missing=""
  for pkg in testthat png jpeg tiff cli magick terra raster ranger future future.apply knitr markdown; do
    Rscript -e "quit(status = !requireNamespace('$pkg', quietly = TRUE))" >/dev/null 2>&1 ||
      missing="$missing r-cran-$pkg"
  done
  # shellcheck disable=SC2086
  [ -z "$missing" ] || apt_install $missing
}

# Prints the path of g++'s AddressSanitizer runtime, installing the runtime
# package that this g++ version pulls in (libasan6, libasan8, ...).
asan_runtime() {
  local lib version pkg
  command -v g++ >/dev/null 2>&1 || apt_install g++
  lib=$(g++ -print-file-name=libasan.so)
  if [ ! -e "$lib" ] || [ ! -e "$(readlink -f "$lib")" ]; then
    version=$(g++ -dumpversion | cut -d. -f1)
    pkg=$(apt_dependency "libgcc-$version-dev" 'libasan[0-9]+')
    [ -n "$pkg" ] || ci_fail "no AddressSanitizer runtime found for g++ $version: libgcc-$version-dev names no libasanN package (apt-cache depends libgcc-$version-dev)"
    apt_install "libgcc-$version-dev" "$pkg"
    lib=$(g++ -print-file-name=libasan.so)
  fi
  [ -e "$(readlink -f "$lib")" ] || ci_fail "g++ names $lib as its AddressSanitizer runtime, but there is no such file"
  readlink -f "$lib"
}

# Prints the clang++ to fuzz with: one already installed, else the version
# that Debian's `clang` package stands for, else the newest clang-N Debian
# has.  Installs it and its fuzzer runtime package when they are missing.
fuzz_compiler() {
  local cxx pkg
  for cxx in clang++ $(ls /usr/bin/clang++-[0-9]* 2>/dev/null | sort -t- -k2 -n -r); do
    command -v "$cxx" >/dev/null 2>&1 && { echo "$cxx"; return 0; }
  done
  pkg=$(apt_dependency clang 'clang-[0-9]+')
  [ -n "$pkg" ] || pkg=$(apt-cache search --names-only '^clang-[0-9]+$' 2>/dev/null |
    cut -d' ' -f1 | sort -t- -k2 -n | tail -n 1)
  [ -n "$pkg" ] || ci_fail "no clang-N package in the apt sources: install clang or set FUZZ_CXX"
  apt_install "$pkg" >&2
  echo "clang++-${pkg#clang-}"
}

# The Debian package with the libFuzzer runtime of clang++ $1
# (libclang-rt-N-dev since clang 14; libclang-common-N-dev before).
fuzz_runtime_package() {
  local version pkg
  version=$("$1" -dumpversion | cut -d. -f1)
  for pkg in "libclang-rt-$version-dev" "libclang-common-$version-dev"; do
    if apt-cache show "$pkg" >/dev/null 2>&1; then echo "$pkg"; return 0; fi
  done
  ci_fail "no fuzzer runtime package for clang $version (tried libclang-rt-$version-dev, libclang-common-$version-dev)"
}

# Copies the working tree (without .git and build products) to a new folder
# and prints its path.
source_copy() {
  local dir
  dir=$(mktemp -d)
  tar -C "$1" --exclude=.git --exclude='*.o' --exclude='*.so' --exclude='*.Rcheck' \
    --exclude='*.tar.gz' --exclude='fuzz/build' -cf - . | tar -C "$dir" -xf -
  echo "$dir"
}

# run_suite_shards CMD...: runs CMD (an R invocation of .ci/run-suite.R that
# takes the shard "k/n" as its last argument) once per shard, all at once,
# one shard per core (at most 4, or $QUARNEL_CHECK_SHARDS).  Prints each
# shard's log in turn and fails when any shard failed.
run_suite_shards() {
  local n k status=0 logs
  n=${QUARNEL_CHECK_SHARDS:-$(nproc 2>/dev/null || echo 1)}
  [ "$n" -le 4 ] || n=4
  [ "$n" -ge 1 ] || n=1
  logs=$(mktemp -d)
  for k in $(seq 1 "$n"); do
    "$@" "$k/$n" >"$logs/$k.log" 2>&1 &
    echo $! >"$logs/$k.pid"
  done
  for k in $(seq 1 "$n"); do
    wait "$(cat "$logs/$k.pid")" || { echo "shard $k/$n FAILED"; status=1; }
  done
  for k in $(seq 1 "$n"); do
    echo "--- shard $k/$n"
    cat "$logs/$k.log"
  done
  rm -rf "$logs"
  return "$status"
}
