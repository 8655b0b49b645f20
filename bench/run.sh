#!/bin/sh
# Builds a Release TarnWick and measures it against the shell, pair by pair.
# --short: few repetitions (CI keeps the benchmark working; it never fails on
# a slow machine).
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
out="$here/bench/out"
mkdir -p "$out"
cmake -S "$here" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=ON >/dev/null
ninja -C "$out/build" tarnwick tarnwick_bench >/dev/null
work=$(mktemp -d)
# The runs measured keep their record, as a user's do, but not in the home.
export TARNWICK_LOG="$work/tarnwick.log"
trap 'rm -rf "$work"' EXIT
echo "TarnWick benchmark, $(date -u '+%Y-%m-%d'), $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "command: bench/run.sh $*"
echo
"$out/build/bench/tarnwick_bench" "$out/build/tarnwick" "$work" "$@"
