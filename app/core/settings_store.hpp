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

// Where "settings.json" lives for this build.
std::filesystem::path _settings_path();

// The location rule as a pure function: for a packaged build, beside the executable (or
// beside a macOS bundle); otherwise in `app_dir`.
std::filesystem::path settings_path_for(bool packaged, const std::filesystem::path& executable,
                                        const std::filesystem::path& app_dir);

// The saved key, trimmed; empty when there is no file.
std::string _load_api_key(const std::optional<std::filesystem::path>& path = std::nullopt);

// Replaces the file atomically so that it holds `api_key`.
void _save_api_key(const std::string& api_key,
                   const std::optional<std::filesystem::path>& path = std::nullopt);

// The folder that holds libapp, symbolic links resolved.
const std::filesystem::path& APP_DIR();

} // namespace tidewell
