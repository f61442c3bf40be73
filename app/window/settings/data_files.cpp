/*
 * Derives the window's data file paths from its setup. The history archive and the alert ledger
 * take their folder from the kept fetch, so a cache path of "/data/rows.json" puts the archive at
 * "/data/history.sqlite", wherever the settings file lies.
 */
#include "app/window/settings/data_files.hpp"

#include "app/core/alerts/alert_ledger.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/window/fetch/fetch_cache_file.hpp"

namespace tidewell::window {

std::filesystem::path kept_fetch_file(const WindowSetup& setup) {
    if (setup.cache_path) {
        return *setup.cache_path;
    }
    return setup.settings_path ? setup.settings_path->parent_path() / "last_fetch.json"
                               : default_fetch_cache_path();
}

std::filesystem::path history_file(const WindowSetup& setup) {
    return kept_fetch_file(setup).parent_path() / history::HISTORY_FILE_NAME;
}

std::filesystem::path alert_ledger_file(const WindowSetup& setup) {
    return kept_fetch_file(setup).parent_path() / ALERT_LEDGER_FILE_NAME;
}

} // namespace tidewell::window
