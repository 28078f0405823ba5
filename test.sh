#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests: the full suite; then, built with
# clang, the unit tests again under the address and undefined-behaviour sanitizers (float-to-int
# conversions included) and a short run of each fuzz target. Every option the run relies on is
# set here, whatever an earlier ./run.sh left in build/; ctest fails when it finds no test.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCOURSEWARE_BENCH=ON \
  -DCOURSEWARE_VOICES=ON -DCOURSEWARE_STRICT_TIMING=ON -DCOURSEWARE_SANITIZE=OFF -DCOURSEWARE_FUZZ=OFF
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")

# Everything builds with clang too; the sanitizers run the unit tests.
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCOURSEWARE_SANITIZE=ON \
  -DCOURSEWARE_VOICES=OFF -DCOURSEWARE_STRICT_TIMING=ON -DBUILD_TESTING=ON -DCOURSEWARE_BENCH=ON -DCOURSEWARE_FUZZ=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j"$jobs" -L unit)

# The fuzz targets, each for a short fixed time from the seed corpus (new inputs go to a scratch
# folder, not into the repository). COURSEWARE_FUZZ_SECONDS sets the time of each.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOURSEWARE_FUZZ=ON \
  -DCOURSEWARE_VOICES=OFF -DCOURSEWARE_BENCH=OFF -DBUILD_TESTING=OFF
cmake --build build-fuzz -j"$jobs" --target scene_fuzz screen_fuzz
for target in scene_fuzz screen_fuzz; do
  scratch="$(mktemp -d)"
  mkdir "$scratch/corpus" "$scratch/found"
  if ! (cd build-fuzz && LSAN_OPTIONS=suppressions=../fuzz/lsan.supp QT_QPA_PLATFORM=offscreen \
      "fuzz/$target" -max_total_time="${COURSEWARE_FUZZ_SECONDS:-25}" -timeout=20 -rss_limit_mb=4096 \
      -dict=../fuzz/scene.dict -artifact_prefix="$scratch/found/" "$scratch/corpus" ../fuzz/corpus); then
    echo "$target found a fault; the input is in $scratch/found"
    exit 1
  fi
  rm -rf "$scratch"
done
echo "fuzz targets: no finding"
