#!/usr/bin/env bash
# Measures the program in a window under Xvfb at 1920 x 1080: the source of the window figures in
# docs/performance.md.
#
# The real program, driven by clicks at positions read from the scenes: the first painted frame
# after start; CPU and wake-ups of its main thread on the cover (its play button pulses), on the
# still lesson menu, a still contents menu and a still exercise page, and while a story plays;
# resident memory read ten times a second through walks over every screen (the lesson menu, every
# lesson's contents menu, story, classroom and exercise pages and practice, a feedback movie on the
# first exercise page), with the peak on each screen and the figure after each walk.
#
# Then the frames of a child's actions in the same kind of window (the benchmarks' window, on the
# xcb platform on the same display), each from the pointer event to its paint in the window's
# backing store, as median / 95th percentile / worst: the toy board's pen stroke, copy drag and
# full repaint at its 109 copies, full repaint and drag at 10, 200 and 1000 copies (a scratch copy
# of the content with the limits raised), line matching joins, the toy panel scroll and the frames
# of the feedback movies; RUNS runs of each.
#
# Not part of the tests: about 8 minutes a walk, and some for the frames. Figures vary from run to run
# with what else the machine does.
# Usage: scripts/measure.sh [BUILD_DIR] [WALKS] [FRAMES] [RUNS]   (defaults: build, 3, 240, 2)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} walks=${2:-3} frames=${3:-240} runs=${4:-2}
content=$PWD/content
courseware=$PWD/$build/courseware
bench=$PWD/$build/bench/courseware_bench
for tool in Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh --test installs it)"; exit 1; }
done
[[ -x $courseware ]] || { echo "no program at $courseware: build it first"; exit 1; }
[[ -x $bench ]] || { echo "no benchmarks at $bench: build them first"; exit 1; }

source scripts/xvfb.sh
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime && mkdir -m 700 "$XDG_RUNTIME_DIR"
app= sampler= XVFB_PID=
trap '[[ -n $sampler ]] && kill $sampler 2>/dev/null; [[ -n $app ]] && kill $app 2>/dev/null; kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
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
on() { echo "$1" >"$work/at"; }  # the screen shown from now on, for the memory samples
click() {  # click SCENE NAME WAIT [SCREEN]: a click on the element's place, then a wait in seconds
  local x y
  read -r x y < <(pos "$1" "$2") || { echo "no $2 in $1" >&2; return 0; }
  xdotool mousemove "$(python3 -c "print(round($x * 1.5))")" "$(python3 -c "print(round($y * 1.5))")" click 1
  [[ -n ${4:-} ]] && on "$4"
  xdotool mousemove 4 1076  # the pointer rests where no button lies
  sleep "$3"
}
has() { [[ -f $content/$1.scene ]] && grep -qE "name=$2 " "$content/$1.scene"; }
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app/task/$app/status"; }
busy() {  # busy SECONDS: percent of one core used by all the program's threads, and the main
  # thread's wake-ups a second, over that time
  local a b wa wb hz
  hz=$(getconf CLK_TCK)
  a=$(ticks) wa=$(switches)
  sleep "$1"
  b=$(ticks) wb=$(switches)
  python3 -c "print('%.2f %% of a core, %.1f wake-ups a second' % (100.0 * ($b - $a) / $hz / $1, ($wb - $wa) / $1))"
}
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$app/status"; }

echo "first frame: between $firstLow and $firstHigh ms after start"
xdotool mousemove 4 1076
sleep 5  # the logo's two seconds, then the cover
echo "resident after start-up: $(rss) MB"
echo "on the cover (its play button pulses): $(busy 20)"
click face _menu 4
echo "on the still lesson menu: $(busy 30)"
click menu a7 4
echo "on a still contents menu (lesson 7): $(busy 20)"
click menu/lession7/caidan a3 4
echo "on a still exercise page (lesson 7, page 1): $(busy 20)"
click menu/lession7/tiandi1 _back 2
click menu/lession7/caidan _back 2
click menu a14 2
click menu/lession14/caidan a1 3
echo "while a story plays (lesson 14): $(busy 20)"
click menu/lession14/mofa _back 2
click menu/lession14/caidan _back 2

walk() {
  local n item page kind p
  local -a items=(mofa ketang1 tiandi1 lian1)
  for n in $(seq 24); do
    local dir=menu/lession$n
    click menu "a$n" 1.8 "$dir/caidan"
    for item in 1 2 3 4; do
      page=${items[item - 1]}
      [[ -f $content/$dir/$page.scene ]] || continue
      click "$dir/caidan" "a$item" 0.8 "$dir/$page"
      kind=${page%1}
      if [[ $kind != "$page" && $kind != lian ]]; then
        [[ $kind == tiandi ]] && has "$dir/tiandi1" da && { click "$dir/tiandi1" da 2.8 "$dir/tiandi1 with a feedback movie"; on "$dir/tiandi1"; }
        p=1
        while [[ -f $content/$dir/$kind$((p + 1)).scene ]] && has "$dir/$kind$p" "g$((p + 1))"; do
          click "$dir/$kind$p" "g$((p + 1))" 0.8 "$dir/$kind$((p + 1))"
          p=$((p + 1))
        done
        page=$kind$p
      fi
      click "$dir/$page" _back 1.8 "$dir/caidan"
    done
    click "$dir/caidan" _back 1.2 menu
  done
  sleep 2
}

# Resident memory ten times a second, by the screen shown.
on menu
(while kill -0 "$app" 2>/dev/null; do echo "$(cat "$work/at") $(rss)" >>"$work/rss"; sleep 0.1; done) &
sampler=$!
for w in $(seq "$walks"); do
  walk
  echo "resident after walk $w through every screen: $(rss) MB"
done
kill "$sampler" 2>/dev/null || true
sampler=
[[ -s $work/rss ]] && python3 - "$work/rss" <<'EOF'
import statistics, sys
peak = {}
for line in open(sys.argv[1]):
    *screen, mb = line.split()
    try:
        peak[" ".join(screen)] = max(peak.get(" ".join(screen), 0.0), float(mb))
    except ValueError:
        pass
def show(what, names):
    v = sorted((peak[n], n) for n in names)
    if v:
        print("resident memory, peak on each %s (%d): median %.1f MB, max %.1f MB (%s)"
              % (what, len(v), statistics.median(x for x, _ in v), v[-1][0], v[-1][1]))
show("contents menu", [n for n in peak if n.endswith("/caidan")])
show("other screen", [n for n in peak if not n.endswith("/caidan")])
EOF
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

# The frames of a child's actions in the window.
for r in $(seq "$runs"); do
  "$bench" --frames="$frames" --benchmark_filter='^BM_(ToyBoard|ToyPanelScroll|Matching|FeedbackMovie)' \
    --benchmark_format=json >"$work/frames$r.json" 2>"$work/frames$r.log" ||
    { echo "the frame benchmarks failed:"; grep -E '"error_message"' "$work/frames$r.json" || tail -5 "$work/frames$r.log"; }
done
python3 - "$work"/frames*.json <<'EOF'
import json, sys
runs = []
for f in sys.argv[1:]:
    try:
        runs.append({b["name"].split("/iterations")[0]: b for b in json.load(open(f))["benchmarks"]})
    except (OSError, ValueError, KeyError):
        pass
def figure(name, prefix=""):
    out = []
    for r in runs:
        b = r.get(name)
        if not b or b.get("error_occurred") or prefix + "median_ms" not in b:
            out.append("-")
        else:
            out.append("%.1f / %.1f / %.1f" % (b[prefix + "median_ms"], b[prefix + "p95_ms"], b[prefix + "max_ms"]))
    return "; ".join(out) + " ms"
print("frames in the window, median / p95 / max, %d run(s) each:" % len(runs))
rows = [
    ("toy board at 109 copies (lesson 2), pen stroke", "BM_ToyBoardStroke/109", ""),
    ("toy board at 109 copies, copy drag", "BM_ToyBoardDrag/109", ""),
    ("toy board at 109 copies, full repaint", "BM_ToyBoardFullRepaint/109", ""),
]
for n in (10, 200, 1000):
    rows.append(("%d copies (limits raised in a scratch copy), full repaint" % n, "BM_ToyBoardFullRepaint/%d" % n, ""))
    rows.append(("%d copies, copy drag" % n, "BM_ToyBoardDrag/%d" % n, ""))
for lesson in (6, 16):
    for what, prefix in (("join", "join_"), ("re-join", "rejoin_"), ("select", "select_")):
        rows.append(("line matching (lesson %d), %s frame" % (lesson, what), "BM_Matching/lesson%d" % lesson, prefix))
rows.append(("toy panel scroll (lesson 11)", "BM_ToyPanelScroll", ""))
for m in ("dui1", "dui2", "dui3", "dui4", "cuo1", "cuo2"):
    rows.append(("feedback movie %s, its frames over the page" % m, "BM_FeedbackMovie/" + m, ""))
for label, name, prefix in rows:
    print("  %s: %s" % (label, figure(name, prefix)))
EOF
