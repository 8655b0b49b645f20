#!/bin/sh
# Measures what a shell start pays for TarnWick on a day already run: the
# plain start-up line (TarnWick starts in the terminal, says so and ends, as
# designed), the README's --when-due line for bash, sh, zsh, fish and tcsh
# (TarnWick starts and ends at once, silent), and, for bash, zsh and fish,
# the README's shell-only form, which starts TarnWick only when the file is
# not dated today. Each form is checked first: it runs the day's tasks on a
# file dated yesterday, and nothing on one dated today. Installs zsh, fish
# and tcsh when missing. Nothing here fails on a slow machine.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
need=""
command -v zsh >/dev/null 2>&1 || need="$need zsh"
command -v fish >/dev/null 2>&1 || need="$need fish"
command -v tcsh >/dev/null 2>&1 || need="$need tcsh"
command -v dash >/dev/null 2>&1 || need="$need dash"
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

# A form of the README for a shell, as it is written there: "bash" the
# shell-only form, "when-due bash" the --when-due line.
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
    sh) dash -i -c "for i in \$(seq $3); do
$2
done" ;;
    zsh) zsh -c "for i in {1..$3}; do
$2
done" ;;
    fish) fish -i -c "for i in (seq $3)
$2
end" ;;
    # tcsh takes a foreach only from a file, and sets prompt only when interactive.
    tcsh) printf "set prompt='> '\nforeach i (\`seq %s\`)\n%s\nend\n" "$3" "$2" >"$work/loop.tcsh"
      tcsh -f "$work/loop.tcsh" ;;
  esac </dev/null >/dev/null 2>&1
}

# A file whose one task leaves a mark, for the checks.
printf '# Check\n\n\n\necho started >> "$HOME/started"\n' >"$work/CHECK.CFG"
chmod 600 "$work/CHECK.CFG"
# check NAME SHELL BIN: the form starts the tasks on a file dated yesterday,
# and not on one dated today (BIN: the tarnwick the shell finds).
check() {
  body=$(form "$1")
  [ -n "$body" ] || { echo "startup_cost: no \"$1\" form in the README" >&2; exit 1; }
  body=$(printf '%s\n' "$body" | sed 's|TARNWICK\.CFG|CHECK.CFG|g')
  rm -f "$work/started"
  touch -d yesterday "$work/CHECK.CFG"
  PATH="$3:$path" run_shell "$2" "$body" 1
  touch "$work/CHECK.CFG"
  PATH="$3:$path" run_shell "$2" "$body" 1
  [ "$(cat "$work/started" 2>/dev/null)" = "started" ] ||
    { echo "startup_cost: the \"$1\" form does not run the tasks exactly when the day is due" >&2; exit 1; }
}
# The shell-only forms decide themselves: a stub stands for TarnWick, and
# runs the task. The --when-due lines start the real program.
for shell in bash zsh fish; do check "$shell" "$shell" "$work/stub"; done
for shell in bash sh zsh fish tcsh; do check "when-due $shell" "$shell" "$work/bin"; done

# Then: each form 200 times inside one shell on a day already run, less the
# same loop with nothing in it: what the form adds to a shell start. Other
# work on the machine only ever adds time, so the fastest of 5 rounds of
# each loop is taken.
touch "$work/TARNWICK.CFG"
runs=200
fastest() {
  for i in 1 2 3 4 5; do
    start=$(now_ns)
    PATH="$work/bin:$path" run_shell "$2" "$1" $runs
    echo $(( $(now_ns) - start ))
  done | sort -n | head -n 1
}
measure() {
  with=$(fastest "$(form "$1")" "$2")
  without=$(fastest ":" "$2")
  echo $(( (with - without) / runs / 1000 ))
}
echo "already-run day, per shell start (fastest of 5 x $runs, less the empty loop), in microseconds:"
for shell in bash sh zsh fish tcsh; do
  line="  $shell: --when-due line $(measure "when-due $shell" "$shell")"
  case $shell in bash | zsh | fish) line="$line, shell-only form $(measure "$shell" "$shell")" ;; esac
  echo "$line"
done
