#!/usr/bin/env bash
# Runs the core, window and command-line suites again under two zones far from UTC, whose date
# differs from UTC's for part of every day: a mix-up of the local date and the UTC date (which
# rows are past, what "today" is, when an alert is due) passes unseen on a machine in UTC.
# Tests that pin their own zone keep it. Uses the build that scripts/test.sh made.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${TIDEWELL_BUILD_DIR:-build}
status=0
for zone in Pacific/Kiritimati America/Los_Angeles; do
    echo "== zones: $zone"
    if ! TZ=$zone QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure \
        --parallel "$(nproc)" -R '^(app_core_|window_test|window_logic|window_files|cli_)'; then
        echo "zones: FAILED under $zone"
        status=1
    fi
done
exit $status
