#!/bin/sh
# Builds TarnWick when needed and runs it; with no parameters, on a private
# copy of the sample configuration.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build-run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
ninja -C "$here/build-run" >/dev/null
if [ $# -eq 0 ]; then
  # The trust rule refuses a group-writable file, which a clone made under
  # umask 002 has: run on a private copy.
  dir=$(mktemp -d)
  cp "$here/examples/TARNWICK.CFG" "$dir/TARNWICK.CFG"
  chmod 600 "$dir/TARNWICK.CFG"
  touch -d yesterday "$dir/TARNWICK.CFG"
  status=0
  "$here/build-run/tarnwick" "$dir/TARNWICK.CFG" || status=$?
  rm -rf "$dir"
  exit $status
fi
exec "$here/build-run/tarnwick" "$@"
