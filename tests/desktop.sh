# Sourced by the sound tests: a private desktop for the program. `desktop_start WORK` makes a
# runtime folder and a home in WORK, and starts Xvfb on a free display; `sound_start` starts a
# PulseAudio server with one null sink, `record_start FILE` records what reaches it and
# `heard FILE` tells whether anything louder than a whisper did; `click SCENE NAME WAIT` clicks an
# element at its place in its scene (CONTENT must be set) and waits. `desktop_stop` ends it all.
# shellcheck source=../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"

desktop_start() {
  DESKTOP=$1
  export XDG_RUNTIME_DIR=$DESKTOP/runtime HOME=$DESKTOP/home QT_QPA_PLATFORM=xcb
  unset PULSE_SERVER PULSE_RUNTIME_PATH
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
  PULSE_PID= RECORD_PID= XVFB_PID=
  start_xvfb 1280x720x24 || return 1
}

sound_start() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=rec" >"$DESKTOP/pulse.log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL: the sound server did not start: $(tail -n 3 "$DESKTOP/pulse.log" | tr '\n' ' ')"
  return 1
}

record_start() {
  parec -d rec.monitor --raw --format=s16le --rate=16000 --channels=1 >"$1" 2>"$DESKTOP/parec.log" &
  RECORD_PID=$!
}

record_stop() {
  if [[ -n ${RECORD_PID:-} ]]; then
    kill "$RECORD_PID" 2>/dev/null || true
    wait "$RECORD_PID" 2>/dev/null || true
  fi
  RECORD_PID=
}

heard() {  # heard FILE: the loudest sample and the seconds recorded; true when it is not silence
  python3 - "$1" <<'PY'
import array, sys
a = array.array("h")
data = open(sys.argv[1], "rb").read()
a.frombytes(data[: len(data) // 2 * 2])
peak = max((abs(x) for x in a), default=0)
print("recorded %.1f s, loudest sample %d of 32767" % (len(a) / 16000.0, peak))
sys.exit(0 if peak > 1000 else 1)
PY
}

# Positions from the scenes.
pos() { grep -E "name=$2 " "$CONTENT/$1.scene" | head -1 | sed -E 's/.* x=([0-9.]+) y=([0-9.]+).*/\1 \2/'; }
click() {
  local x y
  read -r x y < <(pos "$1" "$2")
  xdotool mousemove "${x%.*}" "${y%.*}" click 1
  sleep "$3"
}

desktop_stop() {
  record_stop
  if [[ -n ${APP_PID:-} ]]; then
    pkill -TERM -P "$APP_PID" 2>/dev/null || true  # the program under strace
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [[ -n ${PULSE_PID:-} ]]; then kill "$PULSE_PID" 2>/dev/null || true; fi
  if [[ -n ${XVFB_PID:-} ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  APP_PID= PULSE_PID= XVFB_PID=
}
