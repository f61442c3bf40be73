/*
 * Keeps a fetch's progress counts and a process-wide tally of live workers, both in atomics.
 */
#include "app/window/fetch/fetch_run.hpp"

namespace tidewell::window {
namespace {

std::atomic<int> running_workers = 0;

} // namespace

void FetchRun::report(std::size_t done, std::size_t total) {
    months_total = total;
    std::size_t shown = months_done.load();
    // A failed exchange reloads shown: with 3 stored, a late report of 2 ends the loop and 3
    // stays.
    while (shown < done && !months_done.compare_exchange_weak(shown, done)) {
    }
}

RunningWorker::RunningWorker() {
    ++running_workers;
}

RunningWorker::RunningWorker(RunningWorker&& other) noexcept
    : counted_(other.counted_) {
    // Otherwise both objects would lower the tally.
    other.counted_ = false;
}

RunningWorker::~RunningWorker() {
    if (counted_) {
        --running_workers;
    }
}

int RunningWorker::count() {
    return running_workers;
}

} // namespace tidewell::window
