#!/bin/sh
# Builds TarnWick when needed and runs it; with no parameters, on a private
# copy of the sample configuration, with a record of its own.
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
  # A demonstration: its record is kept beside the copy and shown, never
  # added to the user's own, where it would name a file that is gone.
  status=0
  TARNWICK_LOG="$dir/tarnwick.log" "$here/build-run/tarnwick" "$dir/TARNWICK.CFG" || status=$?
  if [ -s "$dir/tarnwick.log" ]; then
    echo "The record of this run (kept only for it; your own is not touched):"
    cat "$dir/tarnwick.log"
  fi
  rm -rf "$dir"
  exit $status
fi
exec "$here/build-run/tarnwick" "$@"
