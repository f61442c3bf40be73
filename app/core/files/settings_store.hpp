#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tidewell {

// The settings file could not be read or written; what() describes the failure.
class SettingsIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file holds something other than the expected JSON.
class SettingsValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file the install step leaves in <prefix>/lib/tidewell, beside the libraries, so that a
// program in <prefix>/bin knows it runs from an installed copy.
inline constexpr const char* INSTALLED_MARKER = "installed";

// Where "settings.json" lives for this build and this run.
std::filesystem::path _settings_path();

// The location rule as a pure function: for a packaged build, beside the executable (or
// beside a macOS bundle); for a program run from an installed copy, in `installed_folder`;
// otherwise in `app_dir`.
std::filesystem::path
settings_path_for(bool packaged, const std::filesystem::path& executable,
                  const std::filesystem::path& app_dir,
                  const std::optional<std::filesystem::path>& installed_folder = std::nullopt);

// Whether `executable` sits in the bin folder of an installed prefix (INSTALLED_MARKER in
// ../lib/tidewell). A build folder has no marker, however it is laid out or whoever owns it.
bool runs_installed(const std::filesystem::path& executable);

// The user's own folder for the key file: "Tidewell" in $XDG_CONFIG_HOME when that names an
// absolute folder, else in $HOME/.config.
std::filesystem::path user_settings_folder();

// How the start-up message names the place of the default key file: "the app folder", or
// the user's folder when the program runs from an installed copy.
std::string settings_place_text();

// The saved key, trimmed; empty when there is no file.
std::string _load_api_key(const std::optional<std::filesystem::path>& path = std::nullopt);

// Replaces the file atomically so that it holds `api_key`; the scraping service address the
// file names stays.
void _save_api_key(const std::string& api_key,
                   const std::optional<std::filesystem::path>& path = std::nullopt);

// The scraping service's base address the file names ("scraper_url"), checked and without
// trailing slashes; nothing when there is no file or it names none, so that the built-in
// address applies. SettingsValueError for a value that is not text or not an http(s) address.
std::optional<std::string>
_load_scraper_url(const std::optional<std::filesystem::path>& path = std::nullopt);

// Replaces the file atomically so that it names `address` (nothing: no address of its own)
// and still holds its key. The address must have passed checked_scraper_address. Raises
// SettingsIoError, and SettingsValueError when the file exists but cannot be read as settings,
// since writing it anew would lose the key.
void _save_scraper_url(const std::optional<std::string>& address,
                       const std::optional<std::filesystem::path>& path = std::nullopt);

// The folder that holds libapp, symbolic links resolved.
const std::filesystem::path& APP_DIR();

} // namespace tidewell
