#include "app/core/files/app_data_folder.hpp"

#include <cstdlib>

namespace tidewell {

std::filesystem::path app_data_folder() {
    std::filesystem::path base;
    // A relative path is no XDG base folder: it is ignored, as an unset one is.
    if (const char* data_home = std::getenv("XDG_DATA_HOME");
        data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr && *home != '\0' ? home : "/") / ".local" /
               "share";
    }
    return base / "Tidewell";
}

} // namespace tidewell
