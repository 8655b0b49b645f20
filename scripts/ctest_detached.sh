#!/bin/sh
# Runs ctest with the parameters given, apart from the terminal it was typed
# in: its standard input is /dev/null and it runs in a session of its own,
# with no controlling terminal. A case that waits for a key then reads an end
# of input, and nothing a case starts or kills can leave that terminal raw or
# take its foreground. When standard input is a terminal its settings are
# saved first and put back at the end, whatever happened, saying so when they
# had changed. Ctrl-C (or SIGTERM, SIGHUP) ends the whole suite.
#
#   ctest_detached.sh [--in-session] CTEST-ARGS...
#
# --in-session keeps the suite in the terminal's session (standard input
# still /dev/null): sudo keeps a password typed in a terminal for that
# terminal alone, so test.sh runs the cases that need root this way when
# this user's sudo asks for one.
in_session=""
if [ "${1:-}" = "--in-session" ]; then
  in_session=1
  shift
fi
saved=""
[ -t 0 ] && saved=$(stty -g 2>/dev/null)
suite=""
finish() {
  status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$suite" ] && kill -0 "$suite" 2>/dev/null; then
    # The suite's session leader is ctest itself: its group is the suite
    # (in the terminal's session, ctest alone: it ends its own cases).
    if [ -n "$in_session" ]; then
      kill -TERM "$suite" 2>/dev/null
    else
      kill -TERM "-$suite" 2>/dev/null || kill -TERM "$suite" 2>/dev/null
    fi
    wait "$suite" 2>/dev/null
  fi
  if [ -n "$saved" ] && [ "$(stty -g 2>/dev/null)" != "$saved" ]; then
    stty "$saved"
    echo "ctest_detached: the terminal's settings had changed: put back as they were" >&2
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# A job of this non-interactive shell leads no process group, so setsid
# makes the session in place: $! is ctest's own process, the session's id.
if [ -n "$in_session" ]; then
  ctest "$@" </dev/null &
else
  setsid ctest "$@" </dev/null &
fi
suite=$!
wait "$suite"
status=$?
suite=""
exit "$status"
