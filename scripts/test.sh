#!/bin/sh
# Builds TarnWick and runs every test: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors here.
# Both halves always run; the exit status is non-zero when either failed.
# The suites run apart from the terminal this is typed in (see
# scripts/ctest_detached.sh), which is left as it was.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
# The cases that need root run through sudo -n when this is not root (see
# tests/support/as_root.sh). Where sudo asks for a password, it is asked
# once here, and the suites stay in this terminal's session, where sudo
# keeps it (their standard input is still /dev/null); otherwise they run in
# a session of their own.
session=""
# -k: a password typed a moment ago does not count; only a sudo that needs
# none serves a session with no terminal.
if [ "$(id -u)" -ne 0 ] && ! sudo -n -k true 2>/dev/null; then
  if [ -t 0 ] && sudo -v; then
    session="--in-session"
  else
    echo "test.sh: no sudo: the cases that need root will fail" \
      "(run this as root, or as a user who may use sudo)" >&2
  fi
fi
# Most cases wait (on a terminal, a clock, a child): three at a time per
# core keep the cores busy, and the cases stay steady at that load.
jobs=$(( 3 * $(nproc 2>/dev/null || echo 1) ))
failed=""
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WERROR=ON >/dev/null
ninja -C build
scripts/ctest_detached.sh $session --test-dir build --output-on-failure -j "$jobs" || failed="$failed plain"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=ON >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/ctest_detached.sh $session --test-dir build-asan --output-on-failure -j "$jobs" || failed="$failed sanitizer"
if [ -n "$failed" ]; then
  echo "test.sh: tests failed in:$failed" >&2
  exit 1
fi
