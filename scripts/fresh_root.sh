#!/bin/sh
# The README's two commands where a newcomer meets them.
#
#   scripts/fresh_root.sh            a fresh Debian 12 root made with mmdebstrap
#                                    (from Debian's mirror), its / bound onto
#                                    itself and /dev, /dev/pts, /proc and /sys
#                                    bound in; a copy of this checkout is run
#                                    there as an ordinary user with sudo (and
#                                    the README's package step), then as root.
#                                    Needs root.
#   scripts/fresh_root.sh --root-runs-only
#                                    the same, but root only runs run.sh (CI
#                                    runs the test command as root itself).
#   scripts/fresh_root.sh --as-user  on this machine: the README's test command
#                                    once as an ordinary user with sudo (the
#                                    user "tarnwick-newcomer", made when missing),
#                                    on a copy of this checkout in its home.
#                                    Needs root.
#
# Each command is typed as a person does, in a terminal of its own (80x25,
# scripts/in_pty.sh), whose settings must be as they were after it: at
# run.sh's menu Enter (its first choice runs the sample's tasks), at the
# pause a key. When CCACHE_DIR names a compiler cache, it is bound into the
# fresh root and shared by its user and root.
#
# The checkout is copied as it stands (tracked and untracked files, not the
# ignored ones, so no build tree). Each step's time is printed at the end;
# the exit status is non-zero when a command failed.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
user=tarnwick-newcomer
mirror=${TARNWICK_MIRROR:-http://deb.debian.org/debian}
typed="$here/scripts/in_pty.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root: needs root (it makes a user, a root file system and its mounts)" >&2
  exit 1
fi

times=""
failed=""
now() { date +%s; }
# step NAME COMMAND...: runs it, notes its time, and notes a failure.
step() {
  name=$1
  shift
  echo "== fresh_root: $name" >&2
  start=$(now)
  status=0
  "$@" || status=$?
  times="$times
  $name: $(( $(now) - start )) s$( [ $status -eq 0 ] || echo ", failed ($status)")"
  [ $status -eq 0 ] || failed="$failed; $name"
}

# copy_checkout DEST OWNER
copy_checkout() {
  mkdir -p "$1"
  git -C "$here" ls-files -z --cached --others --exclude-standard |
    (cd "$here" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$here" --null -T - -cf - | tar -C "$1" -xf -
  chown -R "$2" "$1"
}

# make_user PREFIX: an ordinary user whose sudo needs no password, made under
# the root PREFIX ("" for this machine) when missing.
make_user() {
  in_root=""
  [ -z "$1" ] || in_root="chroot $1"
  $in_root id "$user" >/dev/null 2>&1 || $in_root useradd --create-home --shell /bin/bash "$user"
  # Closed to others, as Debian 12's adduser makes a home.
  chmod 0700 "$1$($in_root getent passwd "$user" | cut -d: -f6)"
  mkdir -p "$1/etc/sudoers.d"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/$user"
  chmod 0440 "$1/etc/sudoers.d/$user"
}

# as_user PREFIX COMMAND [-k TEXT KEYS]...: a login shell of the user, as
# ssh or the console gives one, in a terminal of its own, typing KEYS.
as_user() {
  prefix=$1 command=$2
  shift 2
  "$typed" "$@" $prefix su --login "$user" --command "$command"
}
# What a person types at run.sh's sample.
run_keys() {
  "$@" -k "Abort" '\r' -k "to continue or" ' '
}

report() {
  echo "fresh_root: times:$times" >&2
  if [ -n "$failed" ]; then
    echo "fresh_root: failed:${failed#; }" >&2
    exit 1
  fi
}

if [ "${1:-}" = "--as-user" ]; then
  command -v sudo >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >/dev/null
  make_user ""
  home=$(getent passwd "$user" | cut -d: -f6)
  rm -rf "$home/tarnwick"
  copy_checkout "$home/tarnwick" "$user:$user"
  step "test.sh as $user" as_user "" "cd ~/tarnwick && ./scripts/test.sh"
  # Nothing of the user's tree may be left to root.
  left=$(find "$home/tarnwick" ! -user "$user" -print -quit)
  [ -z "$left" ] || { echo "fresh_root: left root-owned: $left" >&2; failed="$failed; root-owned files"; }
  report
  exit 0
fi

command -v mmdebstrap >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap >/dev/null
root=$(mktemp -d /var/tmp/tarnwick-root.XXXXXX)
chmod 0755 "$root"
cleanup() {
  for m in var/cache/tarnwick-ccache sys proc dev/pts dev; do umount -l "$root/$m" 2>/dev/null || true; done
  umount -l "$root" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT INT TERM

# Only what a fresh install has, and sudo for the ordinary user.
step "mmdebstrap bookworm" mmdebstrap --quiet --variant=minbase --include=sudo,ca-certificates bookworm "$root" "$mirror"
# / a mount point of its own (the test world makes its mounts private), and
# the kernel's file systems bound in.
mount --bind "$root" "$root"
for m in dev dev/pts proc sys; do mount --bind "/$m" "$root/$m"; done
cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's name, so that sudo finds it.
cp /etc/hosts "$root/etc/hosts"
if [ -n "${CCACHE_DIR:-}" ] && [ -d "$CCACHE_DIR" ]; then
  mkdir -p "$root/var/cache/tarnwick-ccache"
  mount --bind "$CCACHE_DIR" "$root/var/cache/tarnwick-ccache"
  # Shared by the user and root; copies at other paths hit as well (base_dir
  # is set by the build), with debug information too.
  printf 'cache_dir = /var/cache/tarnwick-ccache\numask = 000\nhash_dir = false\n' >"$root/etc/ccache.conf"
fi
make_user "$root"
copy_checkout "$root/home/$user/tarnwick" "$(chroot "$root" id -u "$user"):$(chroot "$root" id -g "$user")"
copy_checkout "$root/root/tarnwick" 0:0
# The README's two commands, as written there.
step "run.sh as $user" run_keys as_user "chroot $root" "cd ~/tarnwick && ./scripts/run.sh"
step "test.sh as $user" as_user "chroot $root" "cd ~/tarnwick && ./scripts/test.sh"
# Then the README's package step as written there, as the same user, and
# the manual page from the package.
package=$(awk '/^Making the package needs/ { on = 1; next }
  on && /^    / { print substr($0, 5); seen = 1; next }
  on && seen { exit }' "$here/README.md")
step "package step as $user" as_user "chroot $root" "set -e; cd ~/tarnwick
$package
man -P cat tarnwick | grep -q -e --when-due
sudo dpkg -r tarnwick"
left=$(find "$root/home/$user/tarnwick" ! -user "$(chroot "$root" id -u "$user")" -print -quit)
[ -z "$left" ] || { echo "fresh_root: left root-owned: $left" >&2; failed="$failed; root-owned files"; }
# as_root COMMAND [-k TEXT KEYS]...: root's shell in the fresh root.
as_root() {
  command=$1
  shift
  "$typed" "$@" chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/sh -c "$command"
}
step "run.sh as root" run_keys as_root "cd ~/tarnwick && ./scripts/run.sh"
[ "${1:-}" = "--root-runs-only" ] || step "test.sh as root" as_root "cd ~/tarnwick && ./scripts/test.sh"
report
