#!/bin/sh
# Takes the README's screens as PNG pictures from a real terminal emulator:
# xterm under Xvfb, running TarnWick on a fixed sample with its keys coming
# from a FIFO. Everything that would make two machines' pictures differ is
# pinned: TERM, the bitmap font and its size, the window size, the colour
# theme, blinking text shown steadily (as bold), no cursor blink, no
# metadata in the PNGs. Each picture keeps the screen's text beside it,
# printed by xterm itself, for search.
#
#   scripts/screenshots.sh           writes docs/screens/NAME.png and NAME.txt
#   scripts/screenshots.sh --check   takes them again and compares them with
#                                    those in docs/screens, with the clock,
#                                    the dates, the disk figures and the
#                                    kernel release masked; fails on any
#                                    other difference
set -e
esc=$(printf '\033')
here="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-write}"
shots="$here/docs/screens"

need=""
command -v Xvfb >/dev/null 2>&1 || need="$need xvfb"
command -v xterm >/dev/null 2>&1 || need="$need xterm"
command -v xwd >/dev/null 2>&1 || need="$need x11-apps"
# ImageMagick's own convert: some machines have a stand-in of that name.
convert -version 2>/dev/null | grep -q ImageMagick || need="$need imagemagick"
# The 9x18 bitmap font with all of Unicode's box and block characters.
[ -f /usr/share/fonts/X11/misc/9x18.pcf.gz ] && [ -f /usr/share/fonts/X11/misc/9x18B.pcf.gz ] || need="$need xfonts-base"
if [ -n "$need" ]; then
  echo "Installing:$need" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  # No recommended packages: they could bring other fonts.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $need >/dev/null
fi
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build-shots" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
ninja -C "$here/build-shots" tarnwick >/dev/null

# The scene: a fixed folder, so the paths on the screens are the same.
scene=/tmp/tarnwick-screens
rm -rf "$scene"
mkdir -m 700 "$scene"
out="$shots"
[ "$mode" = "--check" ] && out="$scene/taken" && mkdir "$out"
mkdir -p "$out"
cat >"$scene/TARNWICK.CFG" <<'EOF'
# Daily jobs for this machine
*ASK*
; lines 1 to 4 are the header

echo "Backing up ~/Documents ..."
echo "Fetching mail ..."
echo "Cleaning ~/tmp ..."
EOF
chmod 600 "$scene/TARNWICK.CFG"
touch -d "yesterday 12:00" "$scene/TARNWICK.CFG"
mkfifo "$scene/keys"

xvfb_pid=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scene"
}
trap cleanup EXIT

# A display of its own, on the first free number.
exec 4>"$scene/display"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp >"$scene/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 4>&-
for i in $(seq 100); do [ -s "$scene/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$scene/display")"
export DISPLAY

font=-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso10646-1
bold=-misc-fixed-bold-r-normal--18-120-100-100-c-90-iso10646-1
cols=80 rows=25 cell_w=9 cell_h=18
# The sixteen colours of a PC text screen; black background, light grey text.
palette="#000000 #AA0000 #00AA00 #AA5500 #0000AA #AA00AA #00AAAA #AAAAAA
#555555 #FF5555 #55FF55 #FFFF55 #5555FF #FF55FF #55FFFF #FFFFFF"
resources="$scene/resources"
n=0
for c in $palette; do
  echo "XTerm*color$n: $c"
  n=$((n + 1))
done >"$resources"
cat >>"$resources" <<EOF
XTerm*background: #000000
XTerm*foreground: #AAAAAA
XTerm*cursorColor: #AAAAAA
XTerm*cursorBlink: false
XTerm*showBlinkAsBold: true
XTerm*scrollBar: false
XTerm*printerCommand: cat > $scene/print.txt
XTerm*printAttributes: 0
XTerm*printerAutoClose: true
EOF

# The program's pid and terminal are written out; after its end the shell
# stays, so xterm still reads the terminal and can print the last screen.
cat >"$scene/inner.sh" <<EOF
#!/bin/sh
tty > $scene/tty
sh -c 'echo \$\$ > $scene/pid; exec "\$@"' sh "$here/build-shots/tarnwick" "$scene/TARNWICK.CFG" < $scene/keys
exec sleep 600
EOF
chmod +x "$scene/inner.sh"
# Only these resources and the packages' own defaults: no home of anyone's.
env -i PATH=/usr/bin:/bin HOME="$scene" LANG=C.UTF-8 TARNWICK_LOG= DISPLAY="$DISPLAY" \
  XENVIRONMENT="$resources" xterm -geometry ${cols}x${rows}+0+0 -b 0 -bw 0 -fn "$font" -fb "$bold" -u8 \
  -tn xterm-256color -l -lf "$scene/xterm.log" -e "$scene/inner.sh" &
xterm_pid=$!
exec 3<>"$scene/keys"  # read-write: never blocks, whoever comes first

fail() {
  echo "screenshots: $*" >&2
  exit 1
}

log_size() { wc -c <"$scene/xterm.log" 2>/dev/null || echo 0; }

# Waits until TEXT has come out since byte FROM of xterm's log, then until
# nothing more comes for half a second: the program is waiting.
wait_for() {
  text="$1" from="$2"
  for i in $(seq 300); do
    tail -c +"$from" "$scene/xterm.log" 2>/dev/null | grep -qF "$text" && break
    [ "$i" -eq 300 ] && fail "\"$text\" never came"
    sleep 0.1
  done
  last=-1 still=0
  while [ "$still" -lt 5 ]; do
    size=$(log_size)
    if [ "$size" = "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$size
    sleep 0.1
  done
}

# Stops the program where it is, lets xterm finish drawing, takes the
# picture and the text, and lets the program go on.
take() {
  name="$1"
  pid=$(cat "$scene/pid")
  kill -STOP "$pid" 2>/dev/null || true
  sleep 0.5
  rm -f "$scene/print.txt"
  # Media copy (CSI i): xterm prints its screen to the print command.
  printf '%s[i' "$esc" >"$(cat "$scene/tty")"
  for i in $(seq 50); do [ -s "$scene/print.txt" ] && break; sleep 0.1; done
  sleep 0.2
  grep -qF "$2" "$scene/print.txt" || fail "$name: the screen had moved on"
  sed 's/[[:space:]]*$//' "$scene/print.txt" >"$out/$name.txt"
  xwd -root -silent >"$scene/$name.xwd"
  convert "xwd:$scene/$name.xwd" -crop "$((cols * cell_w))x$((rows * cell_h))+0+0" +repage -strip \
    -define png:exclude-chunk=date,time,text,ztxt,itxt "png24:$out/$name.png"
  kill -CONT "$pid" 2>/dev/null || true
}

send() { printf "$1" >&3; }

wait_for "Press F1 for Help" 1
take menu "What do you want to do?"
mark=$(log_size)
send '\033OP'
wait_for "Your tasks will be executed as" "$mark"
take help "Your tasks will be executed as"
mark=$(log_size)
send 'x\r'
wait_for "Running Task #2" "$mark"
take task "Running Task #2"
mark=$(log_size)
wait_for "Tasks Completed!" "$mark"
take summary "Tasks Completed!"

[ "$mode" = "--check" ] || { echo "screenshots: written to docs/screens/"; exit 0; }

# What may differ between two takes: the clock, the dates and days, the elapsed
# times, the disk line and the system line (the kernel release). The cells
# are found in the text of both takes and painted over in both pictures.
masks() {
  perl -CSD -ne '
    my $row = $. - 1;
    if (/Free bytes|Running under/) { print "0,", $row * 18, " 719,", $row * 18 + 17, "\n"; next; }
    # The clock with the blanks around it: "10:13 am" is a cell wider than
    # "1:35 pm", so the fill beside it moves by one.
    # A date with the name of its day, which another day writes otherwise.
    while (/( ?[0-9]{1,2}:[0-9]{2} [ap]m ?|(?:(?:Sun|Mon|Tue|Wed|Thu|Fri|Sat) )?[0-9]{2}-[0-9]{2}-[0-9]{4}|[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2})/g) {
      my ($from, $to) = ($-[1], $+[1] - 1);
      print $from * 9, ",", $row * 18, " ", $to * 9 + 8, ",", $row * 18 + 17, "\n";
    }' "$@"
}
status=0
for name in menu help task summary; do
  [ -f "$shots/$name.png" ] || fail "no docs/screens/$name.png to compare with"
  draw=$(masks "$shots/$name.txt" "$out/$name.txt" | sed 's/^/rectangle /' | tr '\n' ' ')
  convert "$shots/$name.png" -fill black -draw "$draw" "$scene/$name.kept.png"
  convert "$out/$name.png" -fill black -draw "$draw" "$scene/$name.new.png"
  differ=$(compare -metric AE "$scene/$name.kept.png" "$scene/$name.new.png" null: 2>&1) || true
  if [ "$differ" = "0" ]; then
    echo "screenshots: $name.png the same (masked)"
  else
    echo "screenshots: $name.png differs in $differ pixels (masked)" >&2
    status=1
  fi
done
exit $status
