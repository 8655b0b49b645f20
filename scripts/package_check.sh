#!/bin/sh
# Builds the Debian package, installs it with dpkg -i, checks that the
# manual page and --version work from it, then removes it with dpkg -r and
# checks that every path the package listed and brought is gone again. The
# removal also runs on the way out, so a failed check leaves nothing
# installed.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" --package
build="$here/build-package"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
ninja -C "$build" >/dev/null
rm -f "$build"/tarnwick_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tarnwick_*.deb)
if dpkg -s tarnwick >/dev/null 2>&1; then
  echo "package check: a tarnwick package is installed already; left as it is" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'dpkg -r tarnwick >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}
# What was there before (shared folders such as /usr/bin) stays after the removal.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' >"$work/contents"
while read -r path; do
  if [ -e "$path" ]; then echo "$path"; fi
done <"$work/contents" >"$work/before"

dpkg -i "$deb" >/dev/null
dpkg -L tarnwick >"$work/listed"
program=$(grep '/bin/tarnwick$' "$work/listed")
[ -x "$program" ] || fail "no program installed"
version=$("$program" --version)
[ "$version" = "tarnwick $(sed -n 's/^project(TarnWick VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")" ] ||
  fail "tarnwick --version said: $version"
man -P cat tarnwick 2>/dev/null | grep -q "EXIT STATUS" || fail "man -P cat tarnwick shows no manual page"
file "$program" | grep -q "stripped" && ! file "$program" | grep -q "not stripped" || fail "the program is not stripped"
dpkg-deb -f "$deb" Depends | grep -q "ncurses-base" || fail "no dependency on ncurses-base"

dpkg -r tarnwick >/dev/null
while read -r path; do
  grep -qxF "$path" "$work/before" && continue
  if [ -e "$path" ] || [ -L "$path" ]; then fail "left behind after dpkg -r: $path"; fi
done <"$work/listed"
echo "package check: $(basename "$deb") installed, man page and --version work, dpkg -r removed every path it brought ($(wc -l <"$work/listed") listed)"
