#pragma once

namespace tidewell {

// Ignores SIGXFSZ while at least one guard lives, in any thread, and puts the earlier action
// back when the last one goes: a write past a file-size limit then fails with EFBIG instead of
// killing the process.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

} // namespace tidewell
