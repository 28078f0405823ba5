#!/usr/bin/env bash
# The unit tests as ctest runs them, one entry per test file: the files' selections together hold
# every test of the program exactly once, and a selection or shard that finds no test fails.
# Usage: selection_test.sh UNIT_TESTS TESTS_DIR
set -euo pipefail
unit=$1 dir=$2
export QT_QPA_PLATFORM=offscreen
fail=

# The tests a run would run, one "Suite.Test" a line.
listed() {
  "$unit" --gtest_list_tests "$@" 2>/dev/null |
    awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }'
}

all=$(listed | sort)
[[ -n $all ]] || { echo "FAIL: the program lists no test"; exit 1; }
selected=$(for source in "$dir"/*_test.cpp; do
  listed --test-file="$(basename "$source")" || echo "FAILED SELECTION $(basename "$source")"
done | sort)
if grep -q '^FAILED SELECTION' <<<"$selected"; then
  echo "FAIL: a test file selects nothing: $(grep '^FAILED SELECTION' <<<"$selected")"; fail=1
fi
if [[ $selected != "$all" ]]; then
  echo "FAIL: the files' selections differ from the program's tests:"
  diff <(echo "$all") <(echo "$selected") | head -20
  fail=1
fi
echo "$(wc -l <<<"$all") tests, each selected by its file once"

# A run that finds nothing to test fails, and says so.
expect_failure() {  # expect_failure MESSAGE ARGS...: the run fails with MESSAGE
  local message=$1 out
  shift
  if out=$("$unit" "$@" 2>&1); then
    echo "FAIL: '$*' passes"; fail=1
  elif ! grep -qF "$message" <<<"$out"; then
    echo "FAIL: '$*' does not say '$message':"; tail -3 <<<"$out"; fail=1
  fi
}
expect_failure "no test is written in none_test.cpp" --test-file=none_test.cpp
expect_failure "no test was run" --gtest_filter='NoSuchSuite.*'
GTEST_TOTAL_SHARDS=100000 GTEST_SHARD_INDEX=99999 expect_failure "no test was run" \
  --test-file="$(basename "$(ls "$dir"/*_test.cpp | head -1)")"
expect_failure "do not combine" --test-file=paint_test.cpp --gtest_filter='PartialPaint.*'
expect_failure "unknown option" --test_file=paint_test.cpp
[[ -z $fail ]] || exit 1
echo "1 passed, 0 failed"
