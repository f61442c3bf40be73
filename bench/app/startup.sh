#!/usr/bin/env bash
# Starts the window offscreen several times and prints the time from process start to the
# window shown, and the resident memory then. Usage: bench/app/startup.sh [build-dir] [runs]
set -euo pipefail
build_dir=${1:-build}
runs=${2:-5}
for _ in $(seq "$runs"); do
    QT_QPA_PLATFORM=offscreen "$build_dir/bin/app_startup_probe" 2>/dev/null
done
