#!/bin/sh
# Builds the fuzz targets with clang under the sanitizers and runs each for a
# bounded time over its seed corpus. Crashes are kept as regression cases in
# tests/fuzz/regressions/<target>/ and fail the run.
set -e
here="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
"$here/scripts/deps.sh" --tests
build="$here/build-fuzz"
CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTARNWICK_SANITIZE=ON -DTARNWICK_FUZZ=ON >/dev/null
ninja -C "$build" fuzz_config fuzz_command_line fuzz_keys >"$build/ninja.log" 2>&1 || { tail -40 "$build/ninja.log"; exit 1; }
status=0
for target in fuzz_config fuzz_command_line fuzz_keys; do
  corpus="$here/tests/fuzz/corpus/${target#fuzz_}"
  regress="$here/tests/fuzz/regressions/$target"
  work=$(mktemp -d)
  cp "$corpus"/* "$work"/
  [ -d "$regress" ] && cp "$regress"/* "$work"/ 2>/dev/null || true
  mkdir -p "$regress.new"
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
      -artifact_prefix="$regress.new/" "$work" >"$build/$target.log" 2>&1; then
    echo "$target: FAILED (see $build/$target.log; inputs in $regress.new/)"
    tail -30 "$build/$target.log"
    status=1
  else
    echo "$target: $(tail -1 "$build/$target.log")"
    rmdir "$regress.new" 2>/dev/null || true
  fi
  rm -rf "$work"
done
exit $status
