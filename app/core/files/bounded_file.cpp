/*
 * Reads a whole regular file into memory, up to a byte limit. The file is opened first and then
 * judged through its descriptor, so the checks and the reads concern the same file even if the
 * path is replaced meanwhile. A missing file is an empty optional, while an existing empty file is
 * an empty string.
 */
#include "app/core/files/bounded_file.hpp"

#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewell {
namespace {

std::string describe(BoundedReadError::Reason reason, int error_number,
                     const std::filesystem::path& file) {
    switch (reason) {
    case BoundedReadError::Reason::system:
        break;
    case BoundedReadError::Reason::not_regular:
        return "Not a regular file: " + file.string();
    case BoundedReadError::Reason::too_large:
        return "Too large: " + file.string();
    }
    return std::string(std::strerror(error_number)) + ": " + file.string();
}

} // namespace

// The base class is built before the members, so the message is made from the arguments.
BoundedReadError::BoundedReadError(Reason reason, int error_number,
                                   const std::filesystem::path& file)
    : std::runtime_error(describe(reason, error_number, file))
    , reason_(reason)
    , error_number_(error_number)
    , file_(file) {}

std::optional<std::string> read_bounded_file(const std::filesystem::path& file,
                                             std::size_t max_bytes) {
    using Reason = BoundedReadError::Reason;
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting forever; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    base::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw BoundedReadError(Reason::system, errno, file);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw BoundedReadError(Reason::system, errno, file);
    }
    // A folder opens read-only without error, so it is refused here, with the system's own EISDIR
    // text.
    if (S_ISDIR(info.st_mode)) {
        throw BoundedReadError(Reason::system, EISDIR, file);
    }
    if (!S_ISREG(info.st_mode)) {
        throw BoundedReadError(Reason::not_regular, 0, file);
    }
    // A file of exactly `max_bytes` passes. The check also bounds the reservation below.
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        throw BoundedReadError(Reason::too_large, EFBIG, file);
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw BoundedReadError(Reason::system, errno, file);
        }
        if (count == 0) {
            break;
        }
        // The file may have grown since it was measured.
        if (content.size() + static_cast<std::size_t>(count) > max_bytes) {
            // Thrown before the append: with a limit of 10 and 8 bytes held, a read of 3 is
            // refused.
            throw BoundedReadError(Reason::too_large, EFBIG, file);
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    if (fd.close() != 0) {
        throw BoundedReadError(Reason::system, errno, file);
    }
    return content;
}

} // namespace tidewell
