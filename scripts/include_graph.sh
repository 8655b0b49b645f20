#!/bin/sh
# Prints the program's own include graph, each file with the project headers
# it includes, then the same graph by module, and reports every circle among
# the modules. Exits 1 when there is one, 0 when there is none.
#
#   scripts/include_graph.sh            run/ screens/ platform/ stopwatch/
#   scripts/include_graph.sh run tests  other folders
#
# A module is a header with the sources that implement it: X.cpp belongs to
# X.h, and a source without a header of its own name belongs to the first
# header of its own folder that it includes (its own header comes first by
# the house's custom). The program's entry (main.cpp) is a module of its own:
# it implements no header, and nothing includes it. A circle of modules is a
# circle of dependencies even where no header includes itself.
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- run screens platform stopwatch

files=$(find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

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
        own=$(for h in $incs; do [ "$(dirname "$h")" = "$dir" ] && echo "$h" && break; done)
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
done

echo
echo "Modules (module -> the modules it depends on):"
LC_ALL=C sort -u "$edges" | awk '
  $1 != last { if (last != "") print "  " last " -> " list; last = $1; list = $2; next }
  { list = list ", " $2 }
  END { if (last != "") print "  " last " -> " list }'

echo
loops=$(LC_ALL=C sort -u "$edges" | tsort 2>&1 >/dev/null || true)
if [ -z "$loops" ]; then
  echo "No circles."
  exit 0
fi
# tsort names the members of each circle it breaks, one a line.
echo "$loops" | awk '
  /input contains a loop/ { if (n) print "Circle: " list " -> " first; n = 0; next }
  { sub(/^tsort: /, ""); if (n++ == 0) { first = $0; list = $0 } else list = list " -> " $0 }
  END { if (n) print "Circle: " list " -> " first }'
exit 1
