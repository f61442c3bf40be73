#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

namespace tidewell {
struct WindowSetup;
}

namespace tidewell::window {

class Preferences;

// The calendar file kept for calendar apps, as the preferences file's group "calendar_file"
// holds it (enabled, path).
struct CalendarFileChoice {
    bool enabled = false;
    std::optional<std::filesystem::path> path; // nothing: default_calendar_file

    friend bool operator==(const CalendarFileChoice&, const CalendarFileChoice&) = default;
};

struct CalendarFileChoiceRead {
    CalendarFileChoice choice;
    std::optional<std::string> warning; // for the start-up status line
};

// A value that is not one this program writes (or a path that is not absolute) gives its
// default and a warning.
CalendarFileChoiceRead read_calendar_file_choice(const Preferences& preferences);
// Sets the group and saves the preferences; the reason when the file could not be written.
std::optional<std::string> write_calendar_file_choice(Preferences& preferences,
                                                      const CalendarFileChoice& choice);

// "tidewell.ics" beside the kept fetch: in the application-data folder unless the setup says
// otherwise.
std::filesystem::path default_calendar_file(const WindowSetup& setup);

// The file:// address a calendar app subscribes to.
QString calendar_file_address(const std::filesystem::path& file);

} // namespace tidewell::window
