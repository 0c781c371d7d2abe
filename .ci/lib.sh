# Shared by the CI steps: Debian packages on demand, and a clean copy of the
# sources to build from (an in-place build would leave objects in src/).

apt_install() {
  if [ -z "${apt_updated:-}" ]; then apt-get update -qq; apt_updated=1; fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

# Copies the working tree (without .git and build products) to a new folder
# and prints its path.
source_copy() {
  local dir
  dir=$(mktemp -d)
  tar -C "$1" --exclude=.git --exclude='*.o' --exclude='*.so' --exclude='*.Rcheck' \
    --exclude='*.tar.gz' -cf - . | tar -C "$dir" -xf -
  echo "$dir"
}
