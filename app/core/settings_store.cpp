/*
 * Loads and saves an API key in a small JSON file. Without a given path, both directions ask
 * _settings_path, which goes by the build flag and then by the running executable or the folder of
 * the loaded library. Loading takes a missing file as an empty key and reports read failures and
 * bad content by separate error types. Saving writes a temporary file in the target folder and
 * renames it over the old one, so a save that fails earlier leaves the previous file in place.
 */
#include "app/core/settings_store.hpp"

#include "app/core/unique_fd.hpp"
#include "orrery/text.hpp"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef TIDEWELL_PACKAGED
// A build that does not define this counts as unpackaged, and its settings file sits in APP_DIR().
#define TIDEWELL_PACKAGED 0
#endif

namespace tidewell {
namespace fs = std::filesystem;

namespace {

constexpr const char* settings_file_name = "settings.json";

// The error number comes in by value, so building the message cannot change it through errno.
[[noreturn]] void throw_io(int error, const fs::path& path) {
    throw SettingsIoError(std::string(std::strerror(error)) + ": " + path.string());
}

fs::path resolve(const std::optional<fs::path>& path) {
    return path ? *path : _settings_path();
}

// The whole content of the file, or no value when it does not exist.
std::optional<std::string> read_file(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either. Other failures, such as a denied permission, must not pass for an absent file.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        throw_io(errno, path);
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            // A signal interrupted the call before any data was read, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            throw_io(errno, path);
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    if (fd.close() != 0) {
        throw_io(errno, path);
    }
    return content;
}

void write_all(int fd, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        // write may take only part of the data; each round drops what was written and goes on with
        // the rest.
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
    // Walks up to the first existing ancestor, noting the missing folders deepest first. For
    // /a/b/c with only /a present the list is /a/b/c, /a/b, and the loop below creates it in
    // reverse, parents first.
    for (fs::path current = folder; !current.empty(); current = current.parent_path()) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            break;
        }
        if (errno != ENOENT) {
            throw_io(errno, current);
        }
        missing.push_back(current);
        // A root path is its own parent, so without this stop the walk might not end.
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
    // One engine for each thread, since an engine must not be used by several threads at once.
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
    // An empty path is what tells the destructor to leave the file alone.
    void release() { path_.clear(); }

private:
    fs::path path_;
};

struct TemporaryFile {
    fs::path path;
    UniqueFd fd;
};

TemporaryFile create_temporary(const fs::path& folder, const std::string& file_name) {
    constexpr int attempts = 100;
    for (int i = 0; i < attempts; ++i) {
        fs::path candidate = folder / ("." + file_name + "." + random_suffix());
        // O_EXCL makes the call fail when the name is taken, so an existing file is never opened
        // here. Only that clash leads to another try with a new suffix.
        UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.valid()) {
            return {std::move(candidate), std::move(fd)};
        }
        if (errno != EEXIST) {
            throw_io(errno, candidate);
        }
    }
    throw_io(EEXIST, folder / ("." + file_name + ".*"));
}

// Does nothing when called; its address lets dladdr find the loaded file that contains this code.
void anchor() {}

} // namespace

fs::path settings_path_for(bool packaged, const fs::path& executable, const fs::path& app_dir) {
    if (!packaged) {
        return app_dir / settings_file_name;
    }
    const fs::path folder = executable.parent_path();
    const fs::path parent = folder.parent_path();
    // For /Apps/X.app/Contents/MacOS/x the parent is /Apps/X.app/Contents, and two steps up from
    // it give /Apps/settings.json.
    if (folder.filename() == "MacOS" && parent.filename() == "Contents") {
        // An application bundle: the file goes beside the bundle, not inside it.
        return parent.parent_path().parent_path() / settings_file_name;
    }
    return folder / settings_file_name;
}

const fs::path& APP_DIR() {
    // Worked out on the first call and kept, so a later change of the current folder does not move
    // it.
    static const fs::path folder = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<const void*>(&anchor), &info) == 0 ||
            info.dli_fname == nullptr) {
            return fs::current_path();
        }
        std::error_code error;
        fs::path library = fs::canonical(info.dli_fname, error);
        if (error) {
            // Where links cannot be resolved, the name is only made absolute.
            library = fs::absolute(info.dli_fname);
        }
        return library.parent_path();
    }();
    return folder;
}

fs::path _settings_path() {
    const bool packaged = TIDEWELL_PACKAGED != 0;
    fs::path executable;
    if (packaged) {
        std::error_code error;
        // On Linux this link leads to the running program's file. Without it a packaged build has
        // no folder to go by, so a failure throws.
        executable = fs::canonical("/proc/self/exe", error);
        if (error) {
            throw SettingsIoError("Cannot locate the running executable: " + error.message());
        }
    }
    return settings_path_for(packaged, executable, APP_DIR());
}

std::string _load_api_key(const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    const auto content = read_file(file);
    if (!content) {
        return {};
    }
    // The parser would skip a byte-order mark silently; the file is plain UTF-8 without one.
    if (content->starts_with("\xEF\xBB\xBF")) {
        throw SettingsValueError("Unexpected UTF-8 byte-order mark at line 1, column 1 of " +
                                 file.string());
    }
    nlohmann::json settings;
    try {
        settings = nlohmann::json::parse(*content);
    } catch (const nlohmann::json::exception& error) {
        throw SettingsValueError(error.what());
    }
    // Valid JSON may also be a list or a bare number. Without this test find would report no
    // member there, and the key would read as empty.
    if (!settings.is_object()) {
        throw SettingsValueError("Invalid settings format in " + file.string() + ".");
    }
    const auto member = settings.find("api_key");
    if (member == settings.end()) {
        return {};
    }
    if (!member->is_string()) {
        throw SettingsValueError("Invalid API key value in " + file.string() + ".");
    }
    return orrery::text::trim(member->get_ref<const std::string&>());
}

void _save_api_key(const std::string& api_key, const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    std::string content;
    try {
        // The `true` writes non-ASCII characters as escapes, and `strict` makes invalid UTF-8
        // throw rather than be replaced. This comes before any folder or file is made, so a
        // rejected key leaves the disk untouched.
        content =
            "{\"api_key\": " +
            nlohmann::json(api_key).dump(-1, ' ', true, nlohmann::json::error_handler_t::strict) +
            "}\n";
    } catch (const nlohmann::json::exception&) {
        // Saving has one error type for its callers: nothing was written.
        throw SettingsIoError("The API key is not valid UTF-8 text; nothing was written to " +
                              file.string() + ".");
    }

    // A bare file name has no parent path, so the current folder stands in for it.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    create_folders(folder);

    TemporaryFile temporary = create_temporary(folder, file.filename().string());
    // From here until release(), leaving by an exception removes the temporary file.
    RemoveOnExit cleanup(temporary.path);
    write_all(temporary.fd.get(), content, temporary.path);
    // The umask can take bits from the mode given to open; this sets exactly 0600.
    if (::fchmod(temporary.fd.get(), 0600) != 0) {
        throw_io(errno, temporary.path);
    }
    // Some write errors show only at close, so it is checked before the rename puts the file in
    // place.
    if (temporary.fd.close() != 0) {
        throw_io(errno, temporary.path);
    }
    // Replaces the old file in one step. rename cannot cross file systems, which is why the
    // temporary file must be in the same folder.
    if (::rename(temporary.path.c_str(), file.c_str()) != 0) {
        throw_io(errno, file);
    }
    // The temporary name is gone after the rename, so the guard has nothing left to remove.
    cleanup.release();
}

} // namespace tidewell
