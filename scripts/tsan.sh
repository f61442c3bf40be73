#!/usr/bin/env bash
# Builds the fetch hand-over tests with ThreadSanitizer and runs them: the hand-over queue with a
# producer and a polling consumer thread, the months of a range fetched side by side, the
# window's background fetch (worker, queue, poll)
# and the window against a misbehaving service. Only the targets run here are built.
# Any report in project code fails the run; tests/faults/tsan.supp names the Qt libraries,
# which are not instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build_dir=${TIDEWELL_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIDEWELL_SANITIZE=thread -DTIDEWELL_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$(nproc)" \
    --target fetch_queue_test app_core_fetch_test window_test window_faults_test

export TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1 history_size=4 suppressions=$PWD/tests/faults/tsan.supp"
export QT_QPA_PLATFORM=offscreen

status=0
run() {
    echo "== tsan: $*"
    if ! "$@"; then
        echo "tsan: FAILED: $*"
        status=1
    fi
}
run "$build_dir/bin/fetch_queue_test"
run "$build_dir/bin/app_core_fetch_test" --gtest_filter='ParallelMonths*'
run "$build_dir/bin/window_test" --gtest_filter='*WindowFetch*:*WindowSidebar*'
# The 50 MB page and the 30 s time limit add nothing here but minutes.
run "$build_dir/bin/window_faults_test" --gtest_filter='Faults/*:-*huge_body*'
exit $status
