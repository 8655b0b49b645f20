#!/bin/sh
# Runs a test program as root: as it is when this is root, otherwise through
# sudo -n (test.sh asks for the password, if any, once up front), so the build tree
# stays the user's. The variables the tests and the sanitizers read are
# passed on by name, since sudo clears the environment; an unset one stays
# unset, and an empty TARNWICK_LOG stays empty.
if [ "$(id -u)" -eq 0 ]; then exec "$@"; fi
# Listing the cases (at build time) needs no root.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if ! sudo -n true 2>/dev/null; then
  echo "as_root: these cases need root: run the tests as root, or as a user for whom sudo -n works" >&2
  exit 1
fi
for name in TARNWICK_LOG TARNWICK_UPDATE_GOLDEN ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TERM TZ LANG LC_ALL \
  GTEST_COLOR GTEST_OUTPUT; do
  if eval "[ -n \"\${$name+set}\" ]"; then
    eval "set -- \"$name=\$$name\" \"\$@\""
  fi
done
exec sudo -n -- env "$@"
