# Sourced by the window tests and the measuring script: `start_xvfb WIDTHxHEIGHTxDEPTH [ARGS...]`
# starts Xvfb on a display that no one uses (Xvfb picks it and tells its number once it is ready)
# and exports DISPLAY for it; XVFB_PID is its process. It fails, saying why, when none starts.
# Whatever display the caller had is never used.
start_xvfb() {
  local size=$1 dir n
  shift
  unset DISPLAY WAYLAND_DISPLAY
  command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is not installed (scripts/deps.sh --test installs it)"; return 1; }
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$dir/display" >"$dir/log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 150); do
    [[ -s $dir/display ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -dc '0-9' <"$dir/display")
  if [[ -z $n ]]; then
    echo "FAIL: Xvfb did not start a display: $(tail -n 3 "$dir/log" | tr '\n' ' ')"
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$n"
}
