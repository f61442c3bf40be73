#pragma once

#include <filesystem>

namespace tidewell {

// The application-data folder that the window's toolkit names for the application "Tidewell"
// on Linux (QStandardPaths' AppDataLocation), worked out without the toolkit so that
// tidewell-cli finds the window's files: $XDG_DATA_HOME/Tidewell when that variable names an
// absolute folder, else $HOME/.local/share/Tidewell.
std::filesystem::path app_data_folder();

} // namespace tidewell
