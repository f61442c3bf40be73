/*
 * Keeps one small JSON object on disk, with the API key and an optional scraping service address,
 * and decides which folder it lives in. Loads and saves first resolve their path, the given one or
 * the default; reading is bounded in size and nesting, and a save rewrites the whole file through
 * replace_file. Since a save builds the content anew, each saver first reads the other member and
 * carries it over. They differ on an unreadable file: saving the key goes on without the address,
 * while saving the address fails and leaves the file alone.
 */
#include "app/core/files/settings_store.hpp"

#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"
#include "app/core/files/bounded_json.hpp"
#include "app/core/files/scraper_address.hpp"
#include "base/error_text.hpp"
#include "base/text/text.hpp"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <unistd.h>
#include <variant>
#include <vector>

#ifndef TIDEWELL_PACKAGED
// Always defined as a number, so the code below can test it in ordinary expressions and both
// branches are compiled in every build.
#define TIDEWELL_PACKAGED 0
#endif

namespace tidewell {
namespace fs = std::filesystem;

namespace {

constexpr const char* settings_file_name = "settings.json";
constexpr const char* scraper_url_member = "scraper_url";

[[noreturn]] void throw_io(int error, const fs::path& path) {
    throw SettingsIoError(std::string(std::strerror(error)) + ": " + path.string());
}

// The default is worked out anew on each call, from the environment and the running executable; a
// given path bypasses both.
fs::path resolve(const std::optional<fs::path>& path) {
    return path ? *path : _settings_path();
}

// Larger than any settings file the program writes (a key is a few hundred bytes), small
// enough that reading one costs nothing.
constexpr std::size_t max_settings_bytes = 1024 * 1024;
// The object written here is one level deep; the rest is room for members that others put into the
// file.
constexpr int max_settings_depth = 32;

// The whole content of the file, or no value when it does not exist.
std::optional<std::string> read_file(const fs::path& path) {
    try {
        return read_bounded_file(path, max_settings_bytes);
    } catch (const BoundedReadError& error) {
        switch (error.reason()) {
        case BoundedReadError::Reason::system:
            // throw_io is [[noreturn]], so this case does not fall through into the next one.
            throw_io(error.error_number(), path);
        case BoundedReadError::Reason::not_regular:
            throw SettingsIoError("Not a regular file: " + path.string());
        case BoundedReadError::Reason::too_large:
            // Leaves the switch for the throw below it, so that every path through the handler
            // throws.
            break;
        }
        throw SettingsIoError("Larger than 1 MB, too large for a settings file: " + path.string());
    }
}

// The file's JSON, read with its nesting bounded.
nlohmann::json parse_settings(const std::string& content, const fs::path& file) {
    try {
        return parse_bounded_json(content, max_settings_depth);
    } catch (const JsonTooDeep&) {
        throw SettingsValueError("The settings file " + file.string() +
                                 " holds JSON nested deeper than " +
                                 std::to_string(max_settings_depth) + " levels.");
    } catch (const nlohmann::json::exception& error) {
        throw SettingsValueError("The settings file " + file.string() + " is not valid JSON: " +
                                 base::error_text::describe_json_error(error) + ".");
    }
}

// The file's settings object, or no value when the file does not exist.
std::optional<nlohmann::json> read_settings(const fs::path& file) {
    const auto content = read_file(file);
    // Only a missing file counts as having no settings; an empty one goes on to the parser, which
    // refuses it.
    if (!content) {
        return std::nullopt;
    }
    // The parser would skip a byte-order mark silently; the file is plain UTF-8 without one.
    if (content->starts_with("\xEF\xBB\xBF")) {
        throw SettingsValueError("Unexpected UTF-8 byte-order mark at line 1, column 1 of " +
                                 file.string());
    }
    nlohmann::json settings = parse_settings(*content, file);
    // find() on a JSON value that is not an object returns end(), so without this check a file
    // holding [] would pass for one without a key.
    if (!settings.is_object()) {
        throw SettingsValueError("Invalid settings format in " + file.string() + ".");
    }
    return settings;
}

// Writes {"api_key": ...} and, when there is one, the address after it, on one line.
void write_settings(const fs::path& file, const std::string& api_key,
                    const std::optional<std::string>& address) {
    const auto quoted = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::strict);
    };
    // The whole content is built before replace_file is called, so text that cannot be quoted
    // leaves the file on disk untouched. Just the two members named here are written: a further
    // one has to be added here and carried over by both savers, or the next save drops it.
    std::string content;
    try {
        content = "{\"api_key\": " + quoted(api_key);
    } catch (const nlohmann::json::exception&) {
        // Saving has one error type for its callers: nothing was written.
        throw SettingsIoError("The API key is not valid UTF-8 text; nothing was written to " +
                              file.string() + ".");
    }
    try {
        if (address) {
            content += std::string(", \"") + scraper_url_member + "\": " + quoted(*address);
        }
    } catch (const nlohmann::json::exception&) {
        throw SettingsIoError("The scraping service address is not valid UTF-8 text; nothing "
                              "was written to " +
                              file.string() + ".");
    }
    content += "}\n";

    try {
        // Both modes are fixed at owner-only because the file holds the key; the mode of the file
        // being replaced is not consulted.
        replace_file(file, content,
                     {.creation_mode = 0600, .final_mode = 0600, .create_missing_folders = true});
    } catch (const FileIoError& error) {
        throw SettingsIoError(error.what());
    }
}

// Exists for its address: APP_DIR asks dladdr which library contains it, so it has to stay in the
// library whose folder is wanted.
void anchor() {}

// An unset, empty or relative value gives false; a relative one would make the settings folder
// depend on the current folder.
bool names_absolute_folder(const char* value) {
    return value != nullptr && fs::path(value).is_absolute();
}

// The home folder: $HOME, or the account's entry when the variable is unset or empty.
fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, and the fixed size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null `found` when the account has no entry, so both are tested.
    // pw_dir points into `buffer`; the returned path copies the text before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

// The running executable, symbolic links resolved; nothing when it cannot be found.
std::optional<fs::path> running_executable(std::error_code& error) {
    // The reason for a failure stays in the caller's `error`. Only a packaged build treats it as
    // fatal, in _settings_path; other builds then count as not installed.
    fs::path executable = fs::canonical("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return executable;
}

// The folder for the key file of an installed copy; nothing for a packaged build or a
// program run from its build folder.
std::optional<fs::path> installed_settings_folder(const std::optional<fs::path>& executable) {
    // The order of the tests matters: `executable` is dereferenced only once it is known to hold a
    // path.
    if (TIDEWELL_PACKAGED != 0 || !executable || !runs_installed(*executable)) {
        return std::nullopt;
    }
    return user_settings_folder();
}

} // namespace

fs::path settings_path_for(bool packaged, const fs::path& executable, const fs::path& app_dir,
                           const std::optional<fs::path>& installed_folder) {
    if (!packaged) {
        return (installed_folder ? *installed_folder : app_dir) / settings_file_name;
    }
    const fs::path folder = executable.parent_path();
    const fs::path parent = folder.parent_path();
    // For "/Apps/T.app/Contents/MacOS/T", `folder` ends in MacOS and `parent` in Contents; two
    // steps up from `parent` is "/Apps", so the file is "/Apps/settings.json". Both names must
    // match, so a plain folder called MacOS is treated like any other.
    if (folder.filename() == "MacOS" && parent.filename() == "Contents") {
        // An application bundle: the file goes beside the bundle, not inside it.
        return parent.parent_path().parent_path() / settings_file_name;
    }
    return folder / settings_file_name;
}

const fs::path& APP_DIR() {
    // Worked out once, at the first call, and kept for the life of the process: a later change of
    // the current folder does not move the settings, even where a fallback below used it.
    static const fs::path folder = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<const void*>(&anchor), &info) == 0 ||
            info.dli_fname == nullptr) {
            return fs::current_path();
        }
        std::error_code error;
        fs::path library = fs::canonical(info.dli_fname, error);
        if (error) {
            // dli_fname can be relative to the current folder; when links cannot be resolved, the
            // path is at least made absolute.
            library = fs::absolute(info.dli_fname);
        }
        return library.parent_path();
    }();
    return folder;
}

bool runs_installed(const fs::path& executable) {
    std::error_code error;
    // For "/opt/t/bin/app" this is "/opt/t/lib/tidewell/installed". The steps up work on the text
    // of the path, so a link in it must be resolved beforehand, as running_executable does.
    const fs::path marker =
        executable.parent_path().parent_path() / "lib" / "tidewell" / INSTALLED_MARKER;
    // With the error_code overload, a marker that is missing or cannot be examined gives false
    // instead of an exception.
    return fs::is_regular_file(marker, error);
}

fs::path user_settings_folder() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const fs::path base =
        names_absolute_folder(config_home) ? fs::path(config_home) : home_folder() / ".config";
    return base / "Tidewell";
}

std::string settings_place_text() {
    std::error_code error;
    // The error is dropped, since this text is only for display: a packaged build and an
    // executable that cannot be found both get the general wording.
    if (auto folder = installed_settings_folder(running_executable(error))) {
        return folder->string();
    }
    return "the app folder";
}

fs::path _settings_path() {
    const bool packaged = TIDEWELL_PACKAGED != 0;
    std::error_code error;
    const std::optional<fs::path> executable = running_executable(error);
    // A packaged build derives its location from the executable alone, so it has nothing to fall
    // back on.
    if (packaged && !executable) {
        throw SettingsIoError("Cannot locate the running executable: " + error.message());
    }
    // The empty path stands in only when the build is not packaged, and settings_path_for does not
    // look at `executable` then.
    return settings_path_for(packaged, executable.value_or(fs::path()), APP_DIR(),
                             installed_settings_folder(executable));
}

std::string _load_api_key(const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    const auto settings = read_settings(file);
    if (!settings) {
        return {};
    }
    const auto member = settings->find("api_key");
    // A file without the member reads like no file at all: an empty key, not an error.
    if (member == settings->end()) {
        return {};
    }
    if (!member->is_string()) {
        throw SettingsValueError("Invalid API key value in " + file.string() + ".");
    }
    // Trimming happens here and not in _save_api_key, which writes the key as it was given.
    return base::text::trim(member->get_ref<const std::string&>());
}

std::optional<std::string> _load_scraper_url(const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    const auto settings = read_settings(file);
    if (!settings) {
        return std::nullopt;
    }
    const auto member = settings->find(scraper_url_member);
    if (member == settings->end()) {
        return std::nullopt;
    }
    if (!member->is_string()) {
        throw SettingsValueError("Invalid scraping service address in " + file.string() + ".");
    }
    // Checked on loading as well, because the file can be changed by other means than
    // _save_scraper_url.
    auto checked = checked_scraper_address(member->get_ref<const std::string&>());
    if (const auto* error = std::get_if<ScraperAddressError>(&checked)) {
        throw SettingsValueError("Invalid scraping service address in " + file.string() + ": " +
                                 error->reason + ".");
    }
    return std::get<std::string>(std::move(checked));
}

void _save_api_key(const std::string& api_key, const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    // The address goes with the key; a file that cannot be read keeps none, as before a save
    // replaced whatever was there.
    std::optional<std::string> address;
    try {
        if (const auto settings = read_settings(file)) {
            if (const auto member = settings->find(scraper_url_member);
                member != settings->end() && member->is_string()) {
                // Copied without a check: an address that checked_scraper_address refuses survives
                // the save, and loading it still reports the error.
                address = member->get<std::string>();
            }
        }
    } catch (const std::exception&) {
    }
    write_settings(file, api_key, address);
}

void _save_scraper_url(const std::optional<std::string>& address,
                       const std::optional<fs::path>& path) {
    const fs::path file = resolve(path);
    // Stays empty when there is no file or no key in it. The file then gets an empty "api_key",
    // which _load_api_key returns just as it does a missing one.
    std::string api_key;
    // No handler surrounds this read: its exceptions must end the save before write_settings
    // replaces a file whose key was not recovered.
    if (const auto settings = read_settings(file)) {
        if (const auto member = settings->find("api_key"); member != settings->end()) {
            if (!member->is_string()) {
                throw SettingsValueError("Invalid API key value in " + file.string() + ".");
            }
            api_key = member->get<std::string>();
        }
    }
    write_settings(file, api_key, address);
}

} // namespace tidewell
