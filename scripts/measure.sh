#!/usr/bin/env bash
# Measures the real program in a window under Xvfb at 1920 x 1080, driven by clicks at positions
# read from the scenes: the first painted frame after start, CPU on the cover (its play button
# pulses), idle CPU on the still lesson menu, CPU while a story plays, and resident memory after
# each walk through every screen (every lesson's contents menu, story, classroom and exercise
# pages, practice, and a feedback movie on the first exercise page).
# Not part of the tests: it takes about 9.5 minutes a walk.
# Usage: scripts/measure.sh [BUILD_DIR] [WALKS]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} walks=${2:-3}
content=$PWD/content
courseware=$PWD/$build/courseware
for tool in Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh --test installs it)"; exit 1; }
done
[[ -x $courseware ]] || { echo "no program at $courseware: build it first"; exit 1; }

source scripts/xvfb.sh
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime && mkdir -m 700 "$XDG_RUNTIME_DIR"
app= XVFB_PID=
trap '[[ -n $app ]] && kill $app 2>/dev/null; kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1920x1080x24 -br
export QT_QPA_PLATFORM=xcb

# The first frame: the time from starting the program to the first screenshot that shows the
# logo's background near the top left corner (screenshots are taken back to back).
first=$(python3 - "$courseware" "$work/pid" <<'EOF'
import struct, subprocess, sys, time
t0 = time.monotonic()
app = subprocess.Popen([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
open(sys.argv[2], "w").write(str(app.pid))
def centre():
    d = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
    f = struct.unpack(">25I", d[:100])
    header, ncolors, line, bpp = f[0], f[19], f[12], f[11] // 8
    at = header + 12 * ncolors + 150 * line + 150 * bpp
    return d[at:at + 3]
before = 0.0
while time.monotonic() - t0 < 10:
    shot = time.monotonic()
    px = centre()
    # The logo scene's background is #FFF8EC (stored blue, green, red).
    if abs(px[2] - 0xFF) < 8 and abs(px[1] - 0xF8) < 8 and abs(px[0] - 0xEC) < 8:
        print("%.0f %.0f" % ((before - t0) * 1000, (time.monotonic() - t0) * 1000))
        break
    before = shot
else:
    print("none none")
EOF
)
app=$(cat "$work/pid")
read -r firstLow firstHigh <<<"$first"

# Positions from the scenes, at the window's scale (1280 x 720 stage units to 1920 x 1080).
pos() { grep -sE "name=$2 " "$content/$1.scene" | head -1 | sed -E 's/.* x=([0-9.]+) y=([0-9.]+).*/\1 \2/' | grep .; }
click() {  # click SCENE NAME WAIT: a click on the element's place, then a wait in seconds
  local x y
  read -r x y < <(pos "$1" "$2") || { echo "no $2 in $1" >&2; return 0; }
  xdotool mousemove "$(python3 -c "print(round($x * 1.5))")" "$(python3 -c "print(round($y * 1.5))")" click 1
  xdotool mousemove 4 1076  # the pointer rests where no button lies
  sleep "$3"
}
has() { [[ -f $content/$1.scene ]] && grep -qE "name=$2 " "$content/$1.scene"; }
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
cpu() {  # cpu SECONDS: percent of one core used by all the program's threads over that time
  local a b hz
  hz=$(getconf CLK_TCK)
  a=$(ticks)
  sleep "$1"
  b=$(ticks)
  python3 -c "print('%.2f' % (100.0 * ($b - $a) / $hz / $1))"
}
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$app/status"; }

echo "first frame: between $firstLow and $firstHigh ms after start"
xdotool mousemove 4 1076
sleep 5  # the logo's two seconds, then the cover
echo "resident after start-up: $(rss) MB"
echo "CPU on the cover: $(cpu 20) % of a core"
click face _menu 4
echo "CPU on the still lesson menu: $(cpu 30) % of a core"
click menu a14 2
click menu/lession14/caidan a1 3
echo "CPU while a story plays (lesson 14): $(cpu 20) % of a core"
click menu/lession14/mofa _back 2
click menu/lession14/caidan _back 2

walk() {
  local n item page kind p
  local -a items=(mofa ketang1 tiandi1 lian1)
  for n in $(seq 24); do
    local dir=menu/lession$n
    click menu "a$n" 1.8
    for item in 1 2 3 4; do
      page=${items[item - 1]}
      [[ -f $content/$dir/$page.scene ]] || continue
      click "$dir/caidan" "a$item" 0.8
      kind=${page%1}
      if [[ $kind != "$page" && $kind != lian ]]; then
        [[ $kind == tiandi ]] && has "$dir/tiandi1" da && { click "$dir/tiandi1" da 2.8; }
        p=1
        while [[ -f $content/$dir/$kind$((p + 1)).scene ]] && has "$dir/$kind$p" "g$((p + 1))"; do
          click "$dir/$kind$p" "g$((p + 1))" 0.8
          p=$((p + 1))
        done
        page=$kind$p
      fi
      click "$dir/$page" _back 1.8
    done
    click "$dir/caidan" _back 1.2
  done
  sleep 2
}

for w in $(seq "$walks"); do
  walk
  echo "resident after walk $w through every screen: $(rss) MB"
done
