#!/usr/bin/env bash
# Another espeak-ng release whose voice is 5 % slower (a stand-in on PATH that says another
# version and slows every voice): the voice build speaks every narration again, since its cache
# knows the engine's version, and removes what is left over; the build's content check (timing
# warnings) passes, so the program still builds; the test command's check fails and reports the
# drift; and the program's render tool runs a story on those voices, timed to them.
# Usage: voice_release.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
real=$(command -v espeak-ng) || { echo "skipped: espeak-ng is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
link=$(readlink "$build/share/courseware/content")
content=$(realpath "$build/share/courseware/$link")

mkdir "$work/bin"
cat >"$work/bin/espeak-ng" <<SH
#!/usr/bin/env bash
if [[ \${1:-} == --version ]]; then echo "eSpeak NG text-to-speech: 9.99-slower  Data at: (a test)"; exit 0; fi
args=()
while ((\$#)); do
  if [[ \$1 == -s ]]; then args+=(-s "\$(( \$2 * 95 / 100 ))"); shift 2; else args+=("\$1"); shift; fi
done
exec "$real" "\${args[@]}"
SH
chmod +x "$work/bin/espeak-ng"

# The voices of the build, with a file no narration uses and an unfinished one.
cp -a "$build/share/courseware/voice" "$work/voice"
touch "$work/voice/0123456789abcdef.wav" "$work/voice/0123456789abcdef.wav.part" "$work/before"
before=$(ls "$work/voice" | grep -cE '^[0-9a-f]{16}\.(wav|lines)$')
sleep 1
PATH=$work/bin:$PATH "$build/voicegen" "$content" "$work/voice" >"$work/voicegen.log" 2>&1 ||
  { echo "FAIL: the voice build failed:"; cat "$work/voicegen.log"; exit 1; }
fail=
grep -q '9.99-slower' "$work/voice/espeak-ng.version" || { echo "FAIL: the engine's version is not kept"; fail=1; }
for f in 0123456789abcdef.wav 0123456789abcdef.wav.part; do
  [[ ! -e $work/voice/$f ]] || { echo "FAIL: $f is left in the voice folder"; fail=1; }
done
old=$(find "$work/voice" -type f ! -newer "$work/before" | head -3)
[[ -z $old ]] || { echo "FAIL: not spoken again by the new engine: $old"; fail=1; }
after=$(ls "$work/voice" | grep -cE '^[0-9a-f]{16}\.(wav|lines)$')
(( after == before - 1 )) || { echo "FAIL: $after voice files for $before - 1"; fail=1; }
[[ -z $fail ]] || exit 1
echo "$(head -1 "$work/voicegen.log")"

# The run build's check warns and passes; the test build's check fails and names the drift.
export QT_QPA_PLATFORM=offscreen
"$build/contentcheck" --timing-warnings "$content" "$work/voice" >"$work/warn.out" 2>"$work/warn.err" ||
  { echo "FAIL: the run build's content check fails on a slower voice:"; cat "$work/warn.err"; exit 1; }
warnings=$(grep -cE '^warning: .* comes .* (before|after) its words' "$work/warn.err" || true)
(( warnings > 0 )) || { echo "FAIL: the run build's check does not warn of the drift"; cat "$work/warn.err"; exit 1; }
if "$build/contentcheck" "$content" "$work/voice" >"$work/strict.out" 2>"$work/strict.err"; then
  echo "FAIL: the test build's content check passes on a slower voice"; exit 1
fi
grep -qE '^content/menu/lession[0-9]+/mofa.scene:[0-9]+: picture [0-9]+ .* comes [0-9.]+ s (before|after) its words' "$work/strict.err" ||
  { echo "FAIL: the test build's check does not report the drift:"; cat "$work/strict.err"; exit 1; }
echo "the run build warns of $warnings drifting pictures; the test build fails: $(tail -1 "$work/strict.err")"

# The story runs on the slower voice: its render tool, moved beside those voices.
mkdir -p "$work/tree/share/courseware"
cp "$build/render" "$work/tree/"
ln -s "$content" "$work/tree/share/courseware/content"
mv "$work/voice" "$work/tree/share/courseware/voice"
"$work/tree/render" menu/lession1/mofa "$work/story.png" 3000 1210,66 +20000 >"$work/render.log" 2>&1 ||
  { echo "FAIL: the story does not run:"; cat "$work/render.log"; exit 1; }
if grep -E 'keeps its own timing|no spoken file|cannot' "$work/render.log"; then
  echo "FAIL: the story does not run on the slower voice"; exit 1
fi
grep -q 'sound: play s_qj1' "$work/render.log" || { echo "FAIL: the story's words did not play"; cat "$work/render.log"; exit 1; }
echo "1 passed, 0 failed"
