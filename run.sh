#!/usr/bin/env bash
# Installs what is missing, builds the courseware and starts it full screen. The content check of
# this build only warns on the timing rules, so that a voice of another espeak-ng release (a little
# longer or shorter) never stops the program from building; ./test.sh fails on them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOURSEWARE_VOICES=ON -DCOURSEWARE_STRICT_TIMING=OFF
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target courseware
exec build/courseware
