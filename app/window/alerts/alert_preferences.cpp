/*
 * Moves the alert choices between the AlertPreferences struct and the preferences, one
 * PreferenceKey for each choice. Reading goes through a single KeyReader, which gathers the
 * refused values, so one warning can name them together. Writing sets the keys first and then
 * saves once.
 */
#include "app/window/alerts/alert_preferences.hpp"

#include "app/window/settings/preferences.hpp"

namespace tidewell::window {

AlertPreferencesRead read_alert_preferences(const Preferences& preferences) {
    using enum PreferenceKey;
    AlertPreferencesRead read;
    AlertPreferences& alerts = read.alerts;
    KeyReader reader(preferences);
    alerts.rules.high_impact = reader.get<bool>(alerts_high_impact);
    alerts.rules.currencies = reader.get<std::vector<std::string>>(alerts_currencies);
    std::size_t dropped = 0;
    // Passing the counter makes unusable watches drop out one by one; the number feeds its own
    // warning below.
    alerts.rules.watched = reader.get<std::vector<std::string>>(alerts_watched, &dropped);
    alerts.rules.lead_minutes = reader.get<int>(alerts_lead_minutes);
    alerts.keep_in_tray = reader.get<bool>(alerts_keep_in_tray);
    alerts.refresh_offered = reader.get<bool>(alerts_refresh_offered);
    std::vector<std::string> warnings;
    // Comes after the last get(), since a value read later would be missing from the refused ones.
    if (auto warning = refused_values_warning(preferences, reader.refused())) {
        warnings.push_back(std::move(*warning));
    }
    if (dropped > 0) {
        warnings.push_back(
            "Saved preferences in " + preferences.location() + " hold " + std::to_string(dropped) +
            (dropped == 1 ? " watch" : " watches") + " this program cannot use (" +
            std::string(preference_entry(alerts_watched).name) + "); the other watches are kept.");
    }
    if (!warnings.empty()) {
        // At most two warnings exist, so front and back are all of them.
        read.warning = warnings.front() + (warnings.size() > 1 ? " " + warnings.back() : "");
    }
    return read;
}

std::optional<std::string> write_alert_preferences(Preferences& preferences,
                                                   const AlertPreferences& alerts) {
    using enum PreferenceKey;
    preferences.set(alerts_high_impact, alerts.rules.high_impact);
    preferences.set(alerts_currencies, alerts.rules.currencies);
    preferences.set(alerts_lead_minutes, alerts.rules.lead_minutes);
    preferences.set(alerts_watched, alerts.rules.watched);
    preferences.set(alerts_keep_in_tray, alerts.keep_in_tray);
    preferences.set(alerts_refresh_offered, alerts.refresh_offered);
    // One save covers all the keys set above, and its failure reason goes to the caller unchanged.
    return preferences.save();
}

} // namespace tidewell::window
