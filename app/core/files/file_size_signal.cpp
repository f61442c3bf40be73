/*
 * Counts the living guards under a mutex: the first one installs the ignoring action, the last one
 * restores the saved one.
 */
#include "app/core/files/file_size_signal.hpp"

#include <csignal>
#include <mutex>

namespace tidewell {
namespace {

std::mutex guard_mutex;
int holders = 0;
struct sigaction earlier {};

} // namespace

FileSizeSignalIgnored::FileSizeSignalIgnored() {
    const std::lock_guard lock(guard_mutex);
    // A nested guard must not call sigaction, or `earlier` would be overwritten with SIG_IGN.
    if (holders++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &earlier);
    }
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    const std::lock_guard lock(guard_mutex);
    if (--holders == 0) {
        ::sigaction(SIGXFSZ, &earlier, nullptr);
    }
}

} // namespace tidewell
