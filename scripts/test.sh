#!/usr/bin/env bash
# Sets up a fresh machine, builds Tidewell with its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build_dir=${TIDEWELL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"
# first_run_test builds a fresh clone of the committed tree and runs `scripts/run.sh --check`
# there; with the compiler cache filled by the build above it takes seconds, not minutes.
export TIDEWELL_FIRST_RUN_TEST=${TIDEWELL_FIRST_RUN_TEST:-1}
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
