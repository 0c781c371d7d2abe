#!/bin/sh
# Installs what the benchmark's peers need: Debian's SciPy for Python 3
# (python3-scipy, with NumPy) and scikit-image (python3-skimage, the ridge
# peer of bench/detector.R).  The package itself never depends on them.
# The peer runs under $QUARNEL_BENCH_PYTHON, else /usr/bin/python3 (the
# interpreter apt-get installs for), else the python3 on the PATH.
set -eu
PY=${QUARNEL_BENCH_PYTHON:-}
if [ -z "$PY" ]; then
  if [ -x /usr/bin/python3 ]; then PY=/usr/bin/python3; else PY=python3; fi
fi
need() {  # module, Debian package
  if "$PY" -c "import $1" >/dev/null 2>&1; then
    echo "$1 is installed for $PY"
  elif command -v apt-get >/dev/null 2>&1; then
    . "$(cd "$(dirname "$0")/.." && pwd)/.ci/lib.sh"
    apt_install "$2"
    "$PY" -c "import $1" && echo "$1 installed for $PY"
  else
    echo "no apt-get: install Python 3 with $2 by hand" >&2
    return 1
  fi
}
need scipy.sparse.csgraph python3-scipy
# the ridge peer is optional: without it bench/detector.R leaves its column empty
need skimage.filters python3-skimage || true
