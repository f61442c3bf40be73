#include "app/core/files/atomic_file.hpp"

#include "app/core/files/file_size_signal.hpp"
#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tidewell {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_io(int error, const fs::path& path) {
    throw FileIoError(error, std::string(std::strerror(error)) + ": " + path.string());
}

void write_all(int fd, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw_io(errno, path);
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Creates `folder` and its missing parents, each owner-only; an existing folder is left as is.
void create_folders(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path current = folder; !current.empty(); current = current.parent_path()) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            break;
        }
        if (errno != ENOENT) {
            throw_io(errno, current);
        }
        missing.push_back(current);
        if (current == current.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue; // made meanwhile by someone else: not ours to change
            }
            throw_io(errno, *it);
        }
        // The process umask may not be owner-only friendly; the folder must be 700 exactly.
        if (::chmod(it->c_str(), 0700) != 0) {
            throw_io(errno, *it);
        }
    }
}

std::string random_suffix() {
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789_";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix(8, ' ');
    for (auto& c : suffix) {
        c = alphabet[pick(engine)];
    }
    return suffix;
}

// A path that is unlinked when the guard goes, unless released.
class RemoveOnExit {
public:
    explicit RemoveOnExit(fs::path path)
        : path_(std::move(path)) {}
    ~RemoveOnExit() {
        if (!path_.empty()) {
            ::unlink(path_.c_str()); // a missing file is fine
        }
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void release() { path_.clear(); }

private:
    fs::path path_;
};

struct TemporaryFile {
    fs::path path;
    base::UniqueFd fd;
};

TemporaryFile create_temporary(const fs::path& folder, const std::string& file_name, mode_t mode) {
    constexpr int attempts = 100;
    for (int i = 0; i < attempts; ++i) {
        fs::path candidate = folder / ("." + file_name + "." + random_suffix());
        base::UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.valid()) {
            return {std::move(candidate), std::move(fd)};
        }
        if (errno != EEXIST) {
            throw_io(errno, candidate);
        }
    }
    throw_io(EEXIST, folder / ("." + file_name + ".*"));
}

// The file that writing `file` must replace: `file` itself, or the end of the chain of
// symbolic links that starts there. Refuses an end that exists and is not a regular file.
fs::path replaced_file(const fs::path& file) {
    constexpr int max_links = 40; // as the kernel allows when it resolves a path
    fs::path current = file;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                return current; // a new file, or a link to one still to be made
            }
            throw_io(errno, current);
        }
        if (S_ISREG(info.st_mode)) {
            return current;
        }
        if (!S_ISLNK(info.st_mode)) {
            throw FileIoError(0,
                              "Not a regular file: " + file.string() +
                                  (current == file ? "" : " (a link to " + current.string() + ")"));
        }
        if (links == max_links) {
            throw_io(ELOOP, file);
        }
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            throw_io(error.value(), current);
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
}

void sync_folder(const fs::path& folder) {
    base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        throw_io(errno, folder);
    }
    // Some file systems cannot flush a folder (EINVAL); there is nothing more to do on those.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        throw_io(errno, folder);
    }
}

} // namespace

void replace_file(const fs::path& given, std::string_view content, const ReplaceOptions& options) {
    replace_file(
        given, [content](const auto& put) { put(content); }, options);
}

void replace_file(const fs::path& given, const ContentProducer& produce,
                  const ReplaceOptions& options) {
    if (options.create_missing_folders && given.has_parent_path()) {
        create_folders(given.parent_path());
    }
    const fs::path file = replaced_file(given);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

    const FileSizeSignalIgnored no_size_signal;
    TemporaryFile temporary =
        create_temporary(folder, file.filename().string(), options.creation_mode);
    RemoveOnExit cleanup(temporary.path);
    produce([&temporary](std::string_view piece) {
        write_all(temporary.fd.get(), piece, temporary.path);
    });
    if (options.final_mode && ::fchmod(temporary.fd.get(), *options.final_mode) != 0) {
        throw_io(errno, temporary.path);
    }
    // Without the flush, a power cut after the rename can leave an empty file on file systems
    // that write the new name before the data.
    if (::fsync(temporary.fd.get()) != 0) {
        throw_io(errno, temporary.path);
    }
    if (temporary.fd.close() != 0) {
        throw_io(errno, temporary.path);
    }
    if (::rename(temporary.path.c_str(), file.c_str()) != 0) {
        throw_io(errno, file);
    }
    cleanup.release();
    sync_folder(folder);
}

} // namespace tidewell
