#pragma once

#include "app/core/show_times_in.hpp"
#include "app/window/preferences_file.hpp"

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

namespace tidewell::window {

// The preferences of the window: the given ini file, or the platform's usual preferences
// file for Tidewell when none is given.
std::unique_ptr<PreferencesFile> open_preferences(const std::optional<std::filesystem::path>& path);

// The "Show times in" choice kept among the preferences: "As published" when none is kept or
// the kept text is not a choice (a zone this ICU does not know).
ShowTimesIn load_show_times_in(const PreferencesFile& preferences);
// Keeps the choice in the file; a file that cannot be written is reported as a warning.
void save_show_times_in(PreferencesFile& preferences, const ShowTimesIn& choice);

// The Settings entry of a choice: "As published", "This computer's time zone", "UTC", or the
// zone id.
QString show_times_in_label(const ShowTimesIn& choice);
// The choice an entry names (the three fixed entries in any letter case, or a zone id ICU
// knows); no value for anything else.
std::optional<ShowTimesIn> show_times_in_from_label(const QString& label);

} // namespace tidewell::window
