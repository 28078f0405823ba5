#!/usr/bin/env bash
# The courseware in a real window under Xvfb: wait for the cover, click the cover's button and a
# lesson button at their positions from the scenes, and compare screenshots of the lesson menu and
# the contents menu with the headless stage's pictures of the same moments. The run is traced:
# the program must write no file and open no network connection.
# Usage: e2e.sh COURSEWARE RENDER CONTENT_DIR
set -euo pipefail
courseware=$1 render=$2 content=$3
for tool in Xvfb xdotool import compare strace; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime && mkdir -m 700 "$XDG_RUNTIME_DIR"
display=":$((150 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap '[[ -n $app ]] && pkill -KILL -P $app; kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
app=
export DISPLAY=$display
# The window test needs the X platform whatever the calling environment sets (the headless render
# tool below sets its own).
export QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Positions from the scenes.
pos() { grep -E "name=$2 " "$content/$1.scene" | head -1 | sed -E 's/.* x=([0-9.]+) y=([0-9.]+).*/\1 \2/'; }
read -r mx my < <(pos face _menu)
read -r lx ly < <(pos menu a1)

strace -f -qq -e trace=openat,open,creat,rename,unlink,mkdir,mkdirat,socket,connect -o "$work/trace" "$courseware" >"$work/log" 2>&1 &
app=$!

shot() { import -window root "$work/$1.png"; }
same() {  # same REAL REFERENCE: fewer than 3% of the pixels differ clearly
  local n
  n=$(compare -metric AE -fuzz 12% "$work/$1.png" "$work/$2.png" null: 2>&1 || true)
  n=${n%%.*}
  echo "$1 vs $2: $n pixels differ"
  [[ $n =~ ^[0-9]+$ ]] && (( n < 1280 * 720 * 3 / 100 ))
}

# The cover appears after the logo's two seconds.
"$render" start "$work/ref_cover.png" 4000 >/dev/null 2>&1
ok=
for _ in $(seq 60); do
  sleep 0.25
  shot cover
  if same cover ref_cover >/dev/null; then ok=1; break; fi
done
[[ -n $ok ]] || { echo "FAIL: the cover did not appear"; same cover ref_cover || true; exit 1; }

xdotool mousemove "$mx" "$my" click 1
sleep 5.5
shot menu
"$render" start "$work/ref_menu.png" 3000 "$mx,$my" +5500 >/dev/null 2>&1
same menu ref_menu || { echo "FAIL: the lesson menu did not appear"; exit 1; }

xdotool mousemove "$lx" "$ly" click 1
sleep 6
shot caidan
"$render" start "$work/ref_caidan.png" 3000 "$mx,$my" +5000 "$lx,$ly" +6000 >/dev/null 2>&1
same caidan ref_caidan || { echo "FAIL: the contents menu did not appear"; exit 1; }

# The normal window: smaller than the screen, centred, with room above for a title bar; then full
# screen again.
geometry() { xdotool search --name "Maple Math" getwindowgeometry --shell | tr '\n' ' '; }
read -r mx2 my2 < <(pos start _normal)
xdotool mousemove "$mx2" "$my2" click 1
sleep 1
eval "$(geometry | sed -E 's/WINDOW=[0-9]+ //')"
echo "normal window: ${WIDTH}x$HEIGHT at $X,$Y"
if (( WIDTH >= 1280 || HEIGHT >= 720 || Y < 40 || X < 0 || X + WIDTH > 1280 || Y + HEIGHT > 720 )); then
  echo "FAIL: the normal window does not lie on the screen"; exit 1
fi
read -r fx fy < <(pos start _full)
xdotool mousemove "$((X + fx * WIDTH / 1280))" "$((Y + fy * HEIGHT / 720))" click 1
sleep 1
eval "$(geometry | sed -E 's/WINDOW=[0-9]+ //')"
echo "full screen: ${WIDTH}x$HEIGHT at $X,$Y"
(( WIDTH == 1280 && HEIGHT == 720 && X == 0 && Y == 0 )) || { echo "FAIL: full screen does not cover the screen"; exit 1; }

# End the program itself (strace then ends with it).
pkill -TERM -P "$app" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

# No file written, no network.
writes=$(grep -E 'open(at)?\(.*(O_WRONLY|O_RDWR|O_CREAT)' "$work/trace" | grep -vE '"/dev/|= -1 ' || true)
changes=$(grep -E '(creat|rename|unlink|mkdir|mkdirat)\(' "$work/trace" | grep -v '= -1 ' || true)
network=$(grep -E 'socket\(AF_INET' "$work/trace" || true)
if [[ -n $writes || -n $changes || -n $network ]]; then
  echo "FAIL: the program wrote files, made folders or used the network:"
  echo "$writes"; echo "$changes"; echo "$network"
  exit 1
fi
echo "1 passed, 0 failed"
