#!/usr/bin/env bash
# The program heard as a school runs it, on a private desktop (Xvfb, and a PulseAudio server whose
# null sink is recorded): it is driven by clicks through the cover and lesson 1's contents menu to
# its story, whose welcome must be heard.
#   sound.sh late BUILD_DIR       the sound server starts after the program (a classroom PC that
#                                 starts it at login)
#   sound.sh moved BUILD_DIR      a copy of the source and build trees elsewhere starts and speaks,
#                                 and opens nothing of the trees it was copied from
#   sound.sh installed BUILD_DIR  `cmake --install` into a temporary prefix: what is installed, and
#                                 the desktop entry's command starts the program, which speaks
set -euo pipefail
mode=$1 build=$(realpath "$2")
for tool in Xvfb xdotool pulseaudio pactl parec python3 strace; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/desktop.sh"
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
desktop_start "$work"
link=$(readlink "$build/share/courseware/content")
CONTENT=$(realpath "$build/share/courseware/$link")
trace=()

case $mode in
  late)
    program=$build/courseware
    ;;
  moved)
    # The same layout elsewhere: the program, its data folder (the link to the content as the
    # build made it, and the voices) and the content where the link leads.
    mkdir -p "$work/tree/build"
    cp -a "$build/courseware" "$build/share" "$work/tree/build/"
    mkdir -p "$(dirname "$(realpath -m "$work/tree/build/share/courseware/$link")")"
    cp -a "$CONTENT" "$(realpath -m "$work/tree/build/share/courseware/$link")"
    program=$work/tree/build/courseware
    trace=(strace -f -qq -e trace=%file -o "$work/trace")
    ;;
  installed)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
    p=$work/prefix
    fail=
    for f in bin/courseware share/courseware/content/start.scene share/courseware/content/art/logo.svg \
        share/applications/courseware.desktop share/icons/hicolor/scalable/apps/courseware.svg; do
      [[ -f $p/$f ]] || { echo "FAIL: $f is not installed"; fail=1; }
    done
    ls "$p"/share/courseware/voice/*.wav >/dev/null || { echo "FAIL: no voices installed"; fail=1; }
    others=$(cd "$p" && find . -type f ! -path './share/courseware/content/*' ! -name '*.wav' ! -name '*.lines' \
      ! -path ./bin/courseware ! -path ./share/applications/courseware.desktop \
      ! -path ./share/icons/hicolor/scalable/apps/courseware.svg)
    [[ -z $others ]] || { echo "FAIL: installed besides the program and its data: $others"; fail=1; }
    entry=$p/share/applications/courseware.desktop
    grep -qE '^Categories=(.*;)?Education;' "$entry" || { echo "FAIL: the desktop entry is not in Education"; fail=1; }
    grep -qE '^Icon=courseware$' "$entry" || { echo "FAIL: the desktop entry names no icon"; fail=1; }
    program=$(sed -n 's/^Exec=//p' "$entry")
    [[ $program == "$p/bin/courseware" ]] || { echo "FAIL: the desktop entry runs '$program'"; fail=1; }
    [[ -z $fail ]] || exit 1
    ;;
  *) echo "usage: sound.sh late|moved|installed BUILD_DIR"; exit 2 ;;
esac

[[ $mode == late ]] || sound_start
"${trace[@]}" "$program" >"$work/log" 2>&1 &
APP_PID=$!
xdotool search --sync --name "Maple Math" >/dev/null
sleep 3  # the logo's two seconds, then the cover
if [[ $mode == late ]]; then
  sound_start
fi
record_start "$work/sound.raw"
click face _menu 5.5
click menu a1 6
click menu/lession1/caidan a1 5  # the story: its welcome plays as it opens
record_stop
kill -0 "$APP_PID" 2>/dev/null || { echo "FAIL: the program ended:"; cat "$work/log"; exit 1; }
if ! heard "$work/sound.raw"; then
  echo "FAIL: the story's welcome was not heard; the program said:"
  cat "$work/log"
  exit 1
fi
if [[ $mode == late ]] && grep -q "pa_context_connect" "$work/log"; then
  echo "FAIL: the program tried the sound server before it was there:"; cat "$work/log"; exit 1
fi
if [[ $mode == moved ]]; then
  desktop_stop
  grep -qF "$work/tree/content/start.scene" "$work/trace" ||
    { echo "FAIL: the trace shows no start scene read from the moved tree"; exit 1; }
  old=$(grep -F -e "$build/" -e "$CONTENT/" "$work/trace" | grep -v ' = -1 ' | head -5 || true)
  [[ -z $old ]] || { echo "FAIL: the moved program opened files of the old tree:"; echo "$old"; exit 1; }
fi
echo "1 passed, 0 failed"
