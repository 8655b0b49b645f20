#!/bin/sh
# Measures what a shell start pays for TarnWick on a day already run: the
# plain start-up line (TarnWick starts in the terminal, says so and ends, as
# designed) and, for bash, zsh and fish, the README's second form, which
# starts TarnWick only when the file is not dated today. Installs zsh and
# fish when missing. Prints medians; nothing here fails on a slow machine.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
need=""
command -v zsh >/dev/null 2>&1 || need="$need zsh"
command -v fish >/dev/null 2>&1 || need="$need fish"
command -v script >/dev/null 2>&1 || need="$need bsdutils"
if [ -n "$need" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $need >/dev/null
fi
cmake -S "$here" -B "$here/build-run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
ninja -C "$here/build-run" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/stub"
ln -s "$here/build-run/tarnwick" "$work/bin/tarnwick"
printf '#!/bin/sh\necho started >> "$HOME/started"\n' >"$work/stub/tarnwick"
chmod +x "$work/stub/tarnwick"
cp "$here/examples/TARNWICK.CFG" "$work/TARNWICK.CFG"
chmod 600 "$work/TARNWICK.CFG"
export HOME="$work" TARNWICK_LOG= TERM=xterm-256color
path="$PATH"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A later start in a terminal, as the plain start-up line makes it.
touch "$work/TARNWICK.CFG"
for i in 1 2 3 4 5; do
  start=$(now_ns)
  PATH="$work/bin:$path" script -qec 'tarnwick "$HOME/TARNWICK.CFG"' /dev/null >/dev/null
  echo $(( ($(now_ns) - start) / 1000000 ))
done | median >"$work/terminal"
echo "plain line, already-run day, in a terminal: $(cat "$work/terminal") ms (median of 5)"

# The README's second form for a shell, as it is written there.
form() {
  awk -v name="$1" '
    $0 == "<!-- form: " name " -->" { on = 1; next }
    on && /^    / { print substr($0, 5); seen = 1; next }
    on && seen { exit }' "$here/README.md"
}
# How each shell is started as an interactive one, and its loop.
run_shell() {
  case "$1" in
    bash) bash -i -c "for i in \$(seq $3); do
$2
done" ;;
    zsh) zsh -c "for i in {1..$3}; do
$2
done" ;;
    fish) fish -i -c "for i in (seq $3)
$2
end" ;;
  esac </dev/null >/dev/null 2>&1
}

# First: it starts TarnWick on a file dated yesterday, and not on one dated today.
for shell in bash zsh fish; do
  body=$(form "$shell")
  [ -n "$body" ] || { echo "startup_cost: no $shell form in the README" >&2; exit 1; }
  rm -f "$work/started"
  touch -d yesterday "$work/TARNWICK.CFG"
  PATH="$work/stub:$path" run_shell "$shell" "$body" 1
  touch "$work/TARNWICK.CFG"
  PATH="$work/stub:$path" run_shell "$shell" "$body" 1
  [ "$(cat "$work/started" 2>/dev/null)" = "started" ] ||
    { echo "startup_cost: the $shell form does not start TarnWick exactly when the day is due" >&2; exit 1; }
done

# Then: each form 200 times inside one shell on a day already run, less the
# same loop with nothing in it: what the form adds to a shell start.
runs=200
measure() {
  for i in 1 2 3 4 5; do
    start=$(now_ns)
    PATH="$work/bin:$path" run_shell "$1" "$(form "$1")" $runs
    with=$(( $(now_ns) - start ))
    start=$(now_ns)
    PATH="$work/bin:$path" run_shell "$1" ":" $runs
    without=$(( $(now_ns) - start ))
    echo $(( (with - without) / runs / 1000 ))
  done | median
}
echo "second form, already-run day, per shell start (median of 5 x $runs), in microseconds:"
for shell in bash zsh fish; do
  echo "  $shell: $(measure "$shell")"
done
