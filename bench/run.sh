#!/bin/sh
# Builds a Release TarnWick and the two floor programs, and measures them
# beside the shell in interleaved rounds (bench/README.md has the table).
#   bench/run.sh            the full run: the table of bench/README.md
#   bench/run.sh --short    a few rounds, what CI runs so the benchmark keeps
#                           working (it never fails on a slow machine)
#   --cpu N                 the processor to pin every run to (default: the
#                           last one; --cpu -1 pins nothing)
#   --only SECTION          one section alone: start, tasks, terminal or keys
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
short=""
only=""
cpu=$(($(nproc) - 1))
while [ $# -gt 0 ]; do
  case "$1" in
    --short) short="--short" ;;
    --cpu) cpu="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
# strace counts the program's own calls; the full run also counts
# instructions with valgrind.
need=""
command -v strace >/dev/null 2>&1 || need="$need strace"
[ -n "$short" ] || command -v valgrind >/dev/null 2>&1 || need="$need valgrind"
if [ -n "$need" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null; } ||
    echo "bench/run.sh: could not install$need; those rows read n/a" >&2
fi
out="$here/bench/out"
mkdir -p "$out"
cmake -S "$here" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=ON >/dev/null
ninja -C "$out/build" tarnwick tarnwick_bench floor_start floor_tasks floor_terminal floor_walk >/dev/null
# The files measured sit where a user's would, under the home folder (a
# folder anyone may write to, like /tmp, costs the trust rule more look-ups).
work=$(mktemp -d "${HOME:-/tmp}/.tarnwick-bench.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs measured are copies, as an installed program is: started
# from the linker's own output file, the same program costs about 6% more
# processor time than from a copy of it (bench/side_by_side.py, the two
# files side by side). Where the copies cannot be run (a noexec folder),
# the build's own files are measured.
bin="$work/bin"
mkdir -p "$bin"
for p in tarnwick bench/floor_start bench/floor_tasks bench/floor_terminal bench/floor_walk; do
  cp "$out/build/$p" "$bin/"
done
tw="$bin/tarnwick"
b="$bin"
if ! "$bin/floor_tasks" 0 2>/dev/null; then
  tw="$out/build/tarnwick"
  b="$out/build/bench"
fi
# A start's cost follows how its program's file sits in the page cache: two
# copies of one floor made minutes apart differed by 9%, a file just written
# maps its pages more cheaply than one read back from the disk. Each program
# measured is put on the disk and dropped from the cache, so that every one
# is read back at its first start, as an installed program is after a boot.
for p in "$tw" "$b/floor_start" "$b/floor_tasks" "$b/floor_terminal" "$b/floor_walk"; do
  sync "$p" && dd if="$p" iflag=nocache count=0 status=none ||
    echo "bench/run.sh: could not drop $p from the page cache" >&2
done
{
  echo "TarnWick benchmark, $(date -u '+%Y-%m-%d'), $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), pinned to processor $cpu"
  echo "command: bench/run.sh $short${short:+ }--cpu $cpu"
  echo
  "$out/build/bench/tarnwick_bench" "$tw" "$b/floor_start" "$b/floor_tasks" "$work" $short --cpu "$cpu" ${only:+--only "$only"}
} | tee "$out/results${short:+-short}${only:+-$only}.md"
