#!/bin/sh
# Installs what building and testing TarnWick needs, when it is missing.
set -e
need=""
command -v c++ >/dev/null 2>&1 || need="$need g++"
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v ninja >/dev/null 2>&1 || need="$need ninja-build"
command -v pkg-config >/dev/null 2>&1 || need="$need pkg-config"
[ -f /usr/include/term.h ] || need="$need libncurses-dev"
# The tests and the package builds compile through a compiler cache.
case "${1:-}" in --tests | --package) command -v ccache >/dev/null 2>&1 || need="$need ccache" ;; esac
if [ "${1:-}" = "--tests" ]; then
  [ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
  [ -f /usr/include/vterm.h ] || need="$need libvterm-dev"
  command -v tmux >/dev/null 2>&1 || need="$need tmux"
  command -v man >/dev/null 2>&1 || need="$need man-db"
  command -v faketime >/dev/null 2>&1 || need="$need faketime"
  # The owner and group cases run the program as a test user through setpriv.
  [ -x /usr/bin/setpriv ] || need="$need util-linux"
  # The access-list cases set their lists with setfacl.
  command -v setfacl >/dev/null 2>&1 || need="$need acl"
  # The stamp's read-back on a FUSE view of a file (bindfs over fuse3).
  command -v bindfs >/dev/null 2>&1 || need="$need bindfs"
  command -v fusermount3 >/dev/null 2>&1 || need="$need fuse3"
  command -v clang++ >/dev/null 2>&1 || need="$need clang"
  # libFuzzer's runtime comes apart from the compiler.
  if command -v clang++ >/dev/null 2>&1; then
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1 || need="$need libclang-rt-dev"
  else
    need="$need libclang-rt-dev"
  fi
  command -v valgrind >/dev/null 2>&1 || need="$need valgrind"
  command -v strace >/dev/null 2>&1 || need="$need strace"
  [ -x /usr/bin/time ] || need="$need time"
  # The read-only folder cases mount with mount(8), which is not Essential.
  [ -x /usr/bin/mount ] || need="$need mount"
fi
if [ "${1:-}" = "--package" ]; then
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need="$need dpkg-dev"
  command -v man >/dev/null 2>&1 || need="$need man-db"
  command -v file >/dev/null 2>&1 || need="$need file"
  command -v lintian >/dev/null 2>&1 || need="$need lintian"
fi
if [ -n "$need" ]; then
  echo "Installing:$need" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
fi
