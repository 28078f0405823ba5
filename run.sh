#!/usr/bin/env bash
# Installs what is missing, builds the courseware and starts it full screen.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DCOURSEWARE_BENCH=OFF
cmake --build build -j"$(nproc)" --target courseware
exec build/courseware
