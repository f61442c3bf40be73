#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stop_token>

namespace tidewell::window {

// How long a write waits for another program's lock on the history archive before the window
// says that the archive is busy.
inline constexpr std::chrono::milliseconds ARCHIVE_BUSY_NOTICE_AFTER{500};

// What the window shares with one fetch worker besides the outcome queue: the switch that
// abandons the fetch, and how many months of a range are done. The worker writes the counts,
// the window's poll reads them.
struct FetchRun {
    std::stop_source stop;
    std::atomic<std::size_t> months_done = 0;
    std::atomic<std::size_t> months_total = 0;
    // The worker is waiting for another program's lock on the history archive.
    std::atomic<bool> archive_busy = false;

    // Safe from any thread; a count never goes back when reports overtake each other.
    void report(std::size_t done, std::size_t total);
};

// Counts a fetch worker as running while it lives. A cancelled worker may still be winding
// down when the window closes; the process must then end without waiting for it.
class RunningWorker {
public:
    RunningWorker();
    RunningWorker(RunningWorker&& other) noexcept;
    ~RunningWorker();
    RunningWorker(const RunningWorker&) = delete;
    RunningWorker& operator=(const RunningWorker&) = delete;
    RunningWorker& operator=(RunningWorker&&) = delete;

    // Workers of this process that have not ended yet.
    static int count();

private:
    bool counted_ = true;
};

} // namespace tidewell::window
