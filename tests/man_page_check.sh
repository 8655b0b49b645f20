#!/bin/sh
# The manual page renders without a single warning.
page="$1"
out=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" || { echo "page did not render"; exit 1; }
