#pragma once

#include "app/window/common/window_setup.hpp"

#include <filesystem>

namespace tidewell::window {

// Where the window keeps the rows of its last fetch: the setup's cache file, else
// "last_fetch.json" beside a given settings file, else in the application-data folder.
std::filesystem::path kept_fetch_file(const WindowSetup& setup);

// The history archive, "history.sqlite" beside the kept fetch.
std::filesystem::path history_file(const WindowSetup& setup);

// The alerts shown already, "shown_alerts.json" beside the kept fetch.
std::filesystem::path alert_ledger_file(const WindowSetup& setup);

} // namespace tidewell::window
