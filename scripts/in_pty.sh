#!/bin/sh
# Runs a command as a person types it in a terminal: in a pseudo-terminal of
# 80x25 of its own (script(1) makes one of size 0 when it has no terminal
# itself), with keys typed when a text has shown up on it. Its output goes
# to standard output (colours left out); its exit status is passed on. The pseudo-terminal's
# settings must be the same at the end as at the start: when they are not,
# both are shown and the status is 1 (or the command's own failure).
#
#   scripts/in_pty.sh [-k TEXT KEYS]... COMMAND [ARGUMENT]...
#
# KEYS is a printf format ('\033' for Escape, '\r' for Enter); each -k waits
# for its TEXT after the one before, up to 30 minutes.
set -e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/keys.list"
while [ "${1:-}" = "-k" ]; do
  printf '%s\n%s\n' "$2" "$3" >>"$work/keys.list"
  shift 3
done
[ $# -gt 0 ] || { echo "usage: in_pty.sh [-k TEXT KEYS]... COMMAND [ARGUMENT]..." >&2; exit 2; }
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
line=""
for word; do line="$line $(quote "$word")"; done
cat >"$work/inner" <<INNER
stty rows 25 cols 80
# A terminal's own name, where the caller had none.
case "\${TERM:-dumb}" in dumb) export TERM=xterm-256color ;; esac
stty -g >"$work/before"
stty -a >"$work/before.txt"
status=0
$line || status=\$?
stty -g >"$work/after"
stty -a >"$work/after.txt"
echo \$status >"$work/status"
INNER
mkfifo "$work/keys"
# The typist: each key when its text has shown up. It holds the keyboard
# open until the command ends, so the command never reads an end of input.
(
  exec 3>"$work/keys"
  while IFS= read -r text && IFS= read -r keys; do
    waited=0
    until grep -qaF -e "$text" "$work/typescript" 2>/dev/null || [ -e "$work/status" ] || [ $waited -ge 1800 ]; do
      sleep 1
      waited=$((waited + 1))
    done
    sleep 1
    # shellcheck disable=SC2059
    printf "$keys" >&3
  done <"$work/keys.list"
  until [ -e "$work/status" ]; do sleep 1; done
) &
typist=$!
# Shown as a log reads it: without carriage returns and colours, so that a
# line such as ctest's summary reads as its plain text.
script -qefc "sh $work/inner" "$work/typescript" <"$work/keys" | sed -u 's/\r//g; s/\x1b\[[0-9;]*m//g' || true
wait $typist || true
[ -e "$work/status" ] || { echo "in_pty: the command did not finish in the terminal" >&2; exit 1; }
status=$(cat "$work/status")
if ! cmp -s "$work/before" "$work/after"; then
  echo "in_pty: the terminal's settings were changed by:$line" >&2
  echo "before: $(cat "$work/before.txt")" >&2
  echo "after:  $(cat "$work/after.txt")" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
