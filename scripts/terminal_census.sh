#!/bin/sh
# Tries what TarnWick sends to a terminal on real terminals: xterm, urxvt,
# st and kitty under Xvfb, tmux and GNU screen detached. Each runs the same
# due run from a shell prompt: a line printed before it (the main screen's
# contents), a task that prints two lines and then pauses, a task that
# leaves the alternate screen on, then the shell's prompt again. Each
# terminal's cells are read twice, at the pause prompt and after the end:
#
#   xterm, urxvt  their own screen print (media copy, CSI i) into a file
#   kitty         kitty @ get-text (remote control on a socket)
#   tmux          tmux capture-pane -p
#   GNU screen    screen -X hardcopy
#   st            a picture only (st prints its screen nowhere else)
#
# and a picture is taken of each X terminal (PNG). What to look for: the
# task's lines above the pause prompt, no stray F (or any other character)
# at the start of a line or after the end, the "before" line still there
# after the end, and no text of the alternate screen left showing.
#
#   scripts/terminal_census.sh [OUTDIR]    (default build-census/)
#
# The terminals are Debian packages; the script installs those missing.
set -e
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build-census}"
bin="${TARNWICK:-$here/build/tarnwick}"
[ -x "$bin" ] || { echo "no $bin: build first, or set TARNWICK" >&2; exit 1; }

need=""
for pair in Xvfb:xvfb xterm:xterm urxvt:rxvt-unicode st:stterm kitty:kitty tmux:tmux screen:screen \
            xwd:x11-apps xdotool:xdotool import:imagemagick; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || need="$need ${pair#*:}"
done
if [ -n "$need" ]; then
  echo "Installing:$need" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need >/dev/null
fi

mkdir -p "$out"
work="$(mktemp -d /tmp/tarnwick-census-XXXXXX)"
display=":$((90 + $$ % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'set +e; kill $xvfb 2>/dev/null; tmux -L census kill-server 2>/dev/null; screen -S census -X quit >/dev/null 2>&1; rm -rf "$work"; true' EXIT
export DISPLAY="$display"
sleep 1

# One run's directory: the configuration (due: its stamp two days old) and
# the shell stand-in the terminal runs.
prepare() {
  dir="$work/$1"
  mkdir -p "$dir"
  cat >"$dir/daily.cfg" <<'EOF'
# Census
*ALLNOCLEAR*


*PAUSE*
printf 'first task line\nsecond task line\n'
printf '\033[?1049h\033[2Jon the alternate screen\n'
echo last task
EOF
  touch -d '2 days ago' "$dir/daily.cfg"
  cat >"$dir/run.sh" <<EOF
#!/bin/sh
tty >"$dir/tty"
cd "$dir"
echo "before: this line is on the main screen"
printf 'PROMPT> tarnwick\n'
HOME="$dir" TARNWICK_LOG="$dir/log" "$bin" daily.cfg /D
echo "exit \$?"
printf 'PROMPT> '
exec sleep 600
EOF
  chmod +x "$dir/run.sh"
}

# The media copy goes to the terminal, written to its tty from outside.
media_copy() {
  rm -f "$dir/print.txt"
  printf '\033[i' >"$(cat "$dir/tty")"
  for i in $(seq 30); do [ -s "$dir/print.txt" ] && break; sleep 0.1; done
  sed 's/[[:space:]]*$//' "$dir/print.txt" >"$out/$name-$1.txt" 2>/dev/null || true
}

picture() { import -window root -crop 760x480+0+0 +repage "$out/$name-$1.png" 2>/dev/null || true; }

read_cells() {
  case "$name" in
    xterm | urxvt) media_copy "$1" ;;
    kitty) kitty @ --to "unix:$work/kitty.sock" get-text >"$out/$name-$1.txt" 2>/dev/null || true ;;
  esac
  picture "$1"
}

run_x_terminal() {
  name="$1"
  shift
  prepare "$name"
  "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  for i in $(seq 50); do [ -s "$dir/tty" ] && break; sleep 0.2; done
  sleep 8  # the run's own waits, up to the pause prompt
  read_cells pause
  xdotool mousemove 200 200 key x
  sleep 6
  read_cells end
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$name: $out/$name-pause.* $out/$name-end.*"
}

res="$work/xresources"
cat >"$res" <<EOF
XTerm*printerCommand: cat > $work/xterm/print.txt
XTerm*printAttributes: 0
XTerm*printerAutoClose: true
URxvt.print-pipe: cat > $work/urxvt/print.txt
EOF
XENVIRONMENT="$res" run_x_terminal xterm xterm -geometry 80x25+0+0 -e "$work/xterm/run.sh" || true
mkdir -p "$work/urxvt"
XENVIRONMENT="$res" run_x_terminal urxvt urxvt -geometry 80x25+0+0 -e "$work/urxvt/run.sh" || true
run_x_terminal st st -g 80x25+0+0 -e "$work/st/run.sh" || true
LIBGL_ALWAYS_SOFTWARE=1 run_x_terminal kitty kitty -o allow_remote_control=yes --listen-on "unix:$work/kitty.sock" \
  -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no "$work/kitty/run.sh" || true

# The multiplexers, detached: their own reading of their cells.
name=tmux
prepare tmux
tmux -L census new-session -d -x 80 -y 25 "$dir/run.sh"
sleep 8
tmux -L census capture-pane -p >"$out/tmux-pause.txt"
tmux -L census send-keys x
sleep 6
tmux -L census capture-pane -p >"$out/tmux-end.txt"
# The second task left the alternate screen on: 0 here, the main screen is back.
tmux -L census display -p 'alternate screen on: #{alternate_on}' >>"$out/tmux-end.txt"
tmux -L census kill-server
echo "tmux: $out/tmux-pause.txt $out/tmux-end.txt"

name=screen
prepare screen
screen -dmS census "$dir/run.sh"
sleep 8
screen -S census -p 0 -X hardcopy "$out/screen-pause.txt"
screen -S census -p 0 -X stuff x
sleep 6
screen -S census -p 0 -X hardcopy "$out/screen-end.txt"
screen -S census -X quit >/dev/null 2>&1 || true
echo "screen: $out/screen-pause.txt $out/screen-end.txt"
