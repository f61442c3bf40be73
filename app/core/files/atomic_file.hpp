#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tidewell {

// A file could not be written; what() reads "<the system's description>: <path>".
class FileIoError : public std::runtime_error {
public:
    FileIoError(int error_number, const std::string& message)
        : std::runtime_error(message)
        , error_number_(error_number) {}

    // errno of the step that failed; 0 for a refusal of our own ("Not a regular file").
    int error_number() const noexcept { return error_number_; }

private:
    int error_number_;
};

struct ReplaceOptions {
    mode_t creation_mode = 0600;         // of the temporary file, before the umask
    std::optional<mode_t> final_mode;    // set on the complete file before it takes the name
    bool create_missing_folders = false; // missing folders are made, owner only (700)
};

// Replaces `file` with `content` in one rename: the content goes into a new temporary file
// beside it (".<name>.<random>"), flushed to disk, which then takes the name; the folder is
// flushed after. Only a regular file (or nothing) is ever replaced: a symbolic link is followed
// to the file it names, which is replaced while the link stays, but a path or link that leads
// to anything else (a device, a FIFO, a socket, a folder) is refused with FileIoError
// "Not a regular file: <path>" and left as it is; the program's own files never need more. On any
// failure the old file is left as it was and the temporary file is removed; FileIoError tells which
// step failed. The file-size signal is ignored meanwhile, so a size limit ends the write with EFBIG
// instead of killing the process.
void replace_file(const std::filesystem::path& file, std::string_view content,
                  const ReplaceOptions& options = {});

// Content made piece by piece: the producer hands each piece, in order, to `put`.
using ContentProducer = std::function<void(const std::function<void(std::string_view piece)>& put)>;

// The same for content too big to hold at once. A failure the producer throws leaves the old
// file as it was, as any other does, and goes on to the caller.
void replace_file(const std::filesystem::path& file, const ContentProducer& produce,
                  const ReplaceOptions& options = {});

} // namespace tidewell
