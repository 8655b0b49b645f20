#!/bin/sh
# Builds the Debian package, has lintian judge it (an error fails the
# check), installs it with dpkg -i, checks that the manual page and
# --version work from it, then removes it with dpkg -r and checks that every
# path the package listed and brought is gone again. The removal also runs
# on the way out, so a failed check leaves nothing installed. A build for
# release (-DTARNWICK_RELEASE=ON) must be refused without a maintainer.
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
# Errors fail; warnings are shown. Overrides shipped in the package count.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian" >&2 || true
! grep -q '^E: ' "$work/lintian" || fail "lintian found errors in $(basename "$deb")"
# The changelog names the version being packaged.
project_version=$(sed -n 's/^project(TarnWick VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tarnwick/changelog.gz | gzip -dc >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$project_version" ] ||
  fail "the changelog's last entry is not for $project_version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
  fail "the changelog's trailer and the Maintainer field differ"
# For release the packager must say who maintains it.
if cmake -S "$here" -B "$work/release" -G Ninja -DTARNWICK_TESTS=OFF -DTARNWICK_RELEASE=ON >"$work/release.log" 2>&1; then
  fail "a build for release was configured with no maintainer"
fi
grep -q "TARNWICK_MAINTAINER" "$work/release.log" || fail "the refused release build did not say why"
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
[ "$version" = "tarnwick $project_version" ] ||
  fail "tarnwick --version said: $version"
man -P cat tarnwick 2>/dev/null | grep -q "EXIT STATUS" || fail "man -P cat tarnwick shows no manual page"
file "$program" | grep -q "stripped" && ! file "$program" | grep -q "not stripped" || fail "the program is not stripped"

dpkg -r tarnwick >/dev/null
while read -r path; do
  grep -qxF "$path" "$work/before" && continue
  if [ -e "$path" ] || [ -L "$path" ]; then fail "left behind after dpkg -r: $path"; fi
done <"$work/listed"
echo "package check: $(basename "$deb") has no lintian error, installed, man page and --version work, dpkg -r removed every path it brought ($(wc -l <"$work/listed") listed)"
