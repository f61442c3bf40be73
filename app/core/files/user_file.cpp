/*
 * Writes a file the user named in one of two ways. A regular or new target goes through
 * replace_file, after a link has been resolved so that the rename does not replace the link;
 * anything else that exists is opened and written in place. System failures come back as values.
 */
#include "app/core/files/user_file.hpp"

#include "app/core/files/atomic_file.hpp"
#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewell {
namespace fs = std::filesystem;

namespace {

std::optional<UserFileFailure> write_directly(const fs::path& path,
                                              const ContentProducer& produce) {
    // There is no O_CREAT, since the target was found to exist; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        return UserFileFailure{errno, std::strerror(errno)};
    }
    std::optional<UserFileFailure> failure;
    produce([&](std::string_view text) {
        // A short write goes round again with the rest: 4 of 10 bytes written leaves 6. After a
        // failure, the producer's further pieces are dropped.
        while (!failure && !text.empty()) {
            const ssize_t count = ::write(fd.get(), text.data(), text.size());
            if (count < 0) {
                if (errno != EINTR) {
                    failure = UserFileFailure{errno, std::strerror(errno)};
                }
                continue;
            }
            text.remove_prefix(static_cast<std::size_t>(count));
        }
    });
    if (failure) {
        return failure;
    }
    // Some file systems report a failed write only on closing.
    if (fd.close() != 0) {
        return UserFileFailure{errno, std::strerror(errno)};
    }
    return std::nullopt;
}

} // namespace

std::optional<UserFileFailure> write_user_file(const fs::path& path, std::string_view text) {
    return write_user_file(path, [text](const auto& put) { put(text); });
}

std::optional<UserFileFailure> write_user_file(const fs::path& path,
                                               const ContentProducer& produce) {
    fs::path target = path;
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (!error) {
            target = resolved;
        }
    }
    ReplaceOptions options;
    options.creation_mode = 0666;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return write_directly(target, produce);
        }
        // Keeps the permission bits without the file type; a new file leaves final_mode unset.
        options.final_mode = info.st_mode & 07777;
    }
    try {
        replace_file(target, produce, options);
    } catch (const FileIoError& failure) {
        return UserFileFailure{failure.error_number(), failure.what()};
    }
    return std::nullopt;
}

} // namespace tidewell
