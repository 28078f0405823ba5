#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests: the full suite, then the unit
# tests again under the address and undefined-behaviour sanitizers, and the short benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCOURSEWARE_SANITIZE=ON -DCOURSEWARE_BENCH=OFF \
  -DCOURSEWARE_VOICES=OFF
cmake --build build-asan -j"$jobs" --target unit_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L unit)
