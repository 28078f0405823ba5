#!/usr/bin/env bash
# The README's two commands: ./test.sh after ./run.sh in the same folder configures every test
# (their cmake lines, read from the scripts, on a build folder of this test's own), and ctest fails
# when it finds none; scripts/deps.sh asks for only what running needs, and as another user than
# root prints the command that installs the rest, with the apt-get update the root path runs; the
# window tests' display helper fails clearly when Xvfb does not start.
# Usage: scripts_test.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=

configure() {  # configure SCRIPT: that script's cmake line, on $work/build
  local line
  line=$(grep -E '^cmake -S \. -B build ' "$src/$1" -A1 | sed -e 's/\\$//' | tr '\n' ' ' | sed -E 's/ -B build / -B "$work\/build" /')
  (cd "$src" && eval "${line%%cmake --build*}") >"$work/$1.log" 2>&1 || { echo "FAIL: $1's cmake line fails:"; cat "$work/$1.log"; exit 1; }
}
# A build folder whose cache has the tests and benchmarks off (as on a machine without GoogleTest,
# or as an older run.sh left it), then run.sh's cmake line, then test.sh's.
cmake -S "$src" -B "$work/build" -DBUILD_TESTING=OFF -DCOURSEWARE_BENCH=OFF >"$work/off.log" 2>&1 ||
  { cat "$work/off.log"; exit 1; }
configure run.sh
echo "after run.sh: $(cd "$work/build" && ctest -N | sed -nE 's/^Total Tests: ([0-9]+)/\1/p') tests"
# ctest --no-tests=error fails where there is no test.
mkdir "$work/none" && touch "$work/none/CTestTestfile.cmake"
if (cd "$work/none" && ctest --no-tests=error >/dev/null 2>&1); then
  echo "FAIL: ctest --no-tests=error passes where there is no test"; fail=1
fi
configure test.sh
listed=$(cd "$work/build" && ctest -N)
for t in unit_stage unit_paint_0 unit_selection bench_short e2e_window sound_late voice_release; do
  grep -qE "Test +#[0-9]+: $t\$" <<<"$listed" || { echo "FAIL: after run.sh, test.sh's build has no test $t"; fail=1; }
done
echo "after test.sh: $(sed -nE 's/^Total Tests: ([0-9]+)/\1/p' <<<"$listed") tests"
grep -q -- '--no-tests=error' "$src/test.sh" || { echo "FAIL: test.sh's ctest passes without tests"; fail=1; }

# deps.sh with every package missing (a stand-in dpkg-query), as another user and as root (a
# stand-in apt-get that says what it was asked).
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\necho %s\n' "${FAKE_UID:-1000}" >"$work/bin/id"
chmod +x "$work/bin/"*
run_out=$(PATH=$work/bin:$PATH "$src/scripts/deps.sh" 2>&1 || true)
test_out=$(PATH=$work/bin:$PATH "$src/scripts/deps.sh" --test 2>&1 || true)
grep -q "su -c 'apt-get update && apt-get install -y cmake " <<<"$run_out" ||
  { echo "FAIL: as another user deps.sh prints no su -c line:"; echo "$run_out"; fail=1; }
grep -q 'libgtest-dev' <<<"$run_out" && { echo "FAIL: the run command asks for GoogleTest"; fail=1; }
for p in libgtest-dev libbenchmark-dev python3 pulseaudio xvfb; do
  grep -q " $p" <<<"$test_out" || { echo "FAIL: deps.sh --test does not ask for $p"; fail=1; }
done
grep -qE '[a-z]-[0-9]+-dev' <<<"$test_out" && { echo "FAIL: a versioned package name: $test_out"; fail=1; }
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
PATH=$work/bin:$PATH "$src/scripts/deps.sh" >/dev/null 2>&1 || true
[[ $(head -1 "$work/apt.log") == "apt-get update -q" ]] && grep -q '^apt-get install -y -q cmake ' "$work/apt.log" ||
  { echo "FAIL: as root deps.sh does not update and install:"; cat "$work/apt.log"; fail=1; }

# The window tests' display: one Xvfb picks and starts, never the caller's; an Xvfb that does not
# start is a clear failure.
printf '#!/bin/sh\necho "cannot open the screen" >&2\nexit 1\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
out=$(DISPLAY=:99 PATH=$work/bin:$PATH bash -c 'source "$1/scripts/xvfb.sh"; start_xvfb 640x480x24; echo "rc=$? DISPLAY=${DISPLAY:-none}"' _ "$src")
grep -q 'FAIL: Xvfb did not start a display: cannot open the screen' <<<"$out" && grep -q 'rc=1 DISPLAY=none' <<<"$out" ||
  { echo "FAIL: a display that did not start is not said so:"; echo "$out"; fail=1; }
[[ -z $fail ]] || exit 1
echo "1 passed, 0 failed"
