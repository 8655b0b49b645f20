#!/bin/sh
# Prints the program's own include graph, each file with the project headers
# it includes, then the same graph by module and by folder, and reports every
# circle among the modules or the folders and every folder that includes a
# higher one. Exits 1 when there is one, 0 when there is none.
#
#   scripts/include_graph.sh            run/ screens/ platform/ stopwatch/
#   scripts/include_graph.sh run tests  other folders
#
# A module is a header with the sources that implement it: X.cpp belongs to
# X.h, and a source without a header of its own name belongs to the first
# header of its own folder that it includes (its own header comes first by
# the house's custom); the program's entry, main.cpp, is a module of its own.
# A circle of modules is a circle of dependencies even
# where no header includes itself.
#
# Then the graph by folder (each top folder, and each room of platform/ on
# its own, platform/ itself being the seam alone). No circle between folders
# either, and a lower folder never includes a higher one, in this order:
#
#   run > screens > stopwatch > platform/real, platform/quiet > platform/terminal
#       > platform/display > platform/host > platform/text > platform (the seam)
#
# A new room of platform/ must be given its place here first.
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- run screens platform stopwatch

files=$(find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
edges=$(mktemp)
folders=$(mktemp)
trap 'rm -f "$edges" "$folders"' EXIT

# The folder a file is in: platform's rooms each on their own.
folder_of() {
  d=$(dirname "$1")
  case $d in
    platform/*) echo "$d" ;;
    *) echo "${d%%/*}" ;;
  esac
}

# A folder's height in the order above; 0 for a folder outside it.
rank_of() {
  case $1 in
    run) echo 9 ;;
    screens) echo 8 ;;
    stopwatch) echo 7 ;;
    platform/real | platform/quiet) echo 6 ;;
    platform/terminal) echo 5 ;;
    platform/display) echo 4 ;;
    platform/host) echo 3 ;;
    platform/text) echo 2 ;;
    platform) echo 1 ;;
    platform/*) echo -1 ;;
    *) echo 0 ;;
  esac
}

echo "Files (file -> the project headers it includes):"
for f in $files; do
  incs=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
    while read -r h; do [ -f "$h" ] && echo "$h"; done)
  echo "  $f -> $(echo $incs | sed 's/ /, /g')"
  case $f in
    */main.cpp) own=$f ;;
    *.cpp)
      own=${f%.cpp}.h
      if [ ! -f "$own" ]; then
        dir=$(dirname "$f")
        own=$(for h in $incs; do [ "$(dirname "$h")" = "$dir" ] && echo "$h" && break; done; true)
        [ -n "$own" ] || own=$f
      fi
      ;;
    *) own=$f ;;
  esac
  from=${own%.*}
  for h in $incs; do
    to=${h%.h}
    [ "$to" = "$from" ] || echo "$from $to"
  done >>"$edges"
  here=$(folder_of "$f")
  for h in $incs; do
    there=$(folder_of "$h")
    [ "$there" = "$here" ] || echo "$here $there $f $h"
  done >>"$folders"
done

echo
echo "Modules (module -> the modules it depends on):"
LC_ALL=C sort -u "$edges" | awk '
  $1 != last { if (last != "") print "  " last " -> " list; last = $1; list = $2; next }
  { list = list ", " $2 }
  END { if (last != "") print "  " last " -> " list }'

failed=0
echo
loops=$(LC_ALL=C sort -u "$edges" | tsort 2>&1 >/dev/null || true)
# tsort names the members of each circle it breaks, one a line.
print_loops() {
  awk '
  /input contains a loop/ { if (n) print "Circle" kind ": " list " -> " first; n = 0; next }
  { sub(/^tsort: /, ""); if (n++ == 0) { first = $0; list = $0 } else list = list " -> " $0 }
  END { if (n) print "Circle" kind ": " list " -> " first }' kind="$1"
}
if [ -n "$loops" ]; then
  echo "$loops" | print_loops ""
  failed=1
fi

echo
echo "Folders (folder -> the folders it includes):"
awk '{ print $1, $2 }' "$folders" | LC_ALL=C sort -u | awk '
  $1 != last { if (last != "") print "  " last " -> " list; last = $1; list = $2; next }
  { list = list ", " $2 }
  END { if (last != "") print "  " last " -> " list }'
folder_loops=$(awk '{ print $1, $2 }' "$folders" | LC_ALL=C sort -u | tsort 2>&1 >/dev/null || true)
if [ -n "$folder_loops" ]; then
  echo "$folder_loops" | print_loops " of folders"
  failed=1
fi
while read -r here there f h; do
  up=$(rank_of "$here")
  down=$(rank_of "$there")
  for room in "$here" "$there"; do
    if [ "$(rank_of "$room")" -lt 0 ]; then
      echo "No place in the order: $room (give it one in scripts/include_graph.sh)"
      failed=1
    fi
  done
  if [ "$up" -gt 0 ] && [ "$down" -gt 0 ] && [ "$up" -lt "$down" ]; then
    echo "Upward: $here includes $there ($f -> $h)"
    failed=1
  fi
done <"$folders"

echo
if [ "$failed" -eq 0 ]; then
  echo "No circles."
  exit 0
fi
exit 1
