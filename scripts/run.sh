#!/usr/bin/env bash
# Sets up a fresh machine, builds Tidewell and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build_dir=${TIDEWELL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" --target tidewell
exec "$build_dir/bin/tidewell"
