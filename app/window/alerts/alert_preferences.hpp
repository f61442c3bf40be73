#pragma once

#include "app/core/alerts/alert_settings.hpp"

#include <optional>
#include <string>

namespace tidewell::window {

class Preferences;

// What the user chose for alerts, kept in the preferences file's group "alerts" (high_impact,
// currencies, lead_minutes, watched, keep_in_tray, refresh_offered).
struct AlertPreferences {
    AlertSettings rules;
    // Closing the window leaves Tidewell running in the tray.
    bool keep_in_tray = false;
    // The offer to switch Refresh to "At releases" was made once already.
    bool refresh_offered = false;

    friend bool operator==(const AlertPreferences&, const AlertPreferences&) = default;
};

struct AlertPreferencesRead {
    AlertPreferences alerts;
    std::optional<std::string> warning; // for the start-up status line
};

// A value that is not one this program writes gives its default and a warning; a file that
// cannot be read gives the defaults silently (the view's reading says why).
AlertPreferencesRead read_alert_preferences(const Preferences& preferences);
// Sets the group "alerts" and saves the preferences; the reason when the file could not be
// written.
std::optional<std::string> write_alert_preferences(Preferences& preferences,
                                                   const AlertPreferences& alerts);

} // namespace tidewell::window
