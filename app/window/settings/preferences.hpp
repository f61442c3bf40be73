#pragma once

#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/clock_format.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"
#include "app/window/settings/preference_keys.hpp"
#include "app/window/table/surprise_threshold.hpp"

#include <QByteArray>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {

// The view the window keeps between runs. Every member holds its default until read. The source,
// the time frame and the refresh are the menus' labels; the file keeps their keys.
struct SavedView {
    QByteArray geometry; // QWidget::saveGeometry(); empty: the built-in size
    std::string source{DEFAULT_SOURCE.label};
    std::string timeframe{DEFAULT_TIMEFRAME.label};
    std::string start_date; // the date entries as typed
    std::string end_date;
    std::string sort_key = "_date";
    bool sort_reverse = false;
    std::map<std::string, int> column_widths; // by column title; only columns the user sized
    std::string refresh{REFRESH_CHOICES.front()};
    // FX Street on the Settings page: a key of WIDGET_CURRENCY_CHOICES, and the Windows zone name
    // the widget is asked to write its times in.
    std::string widget_currencies{WIDGET_CURRENCY_CHOICES.front().key};
    std::string widget_time_zone{DEFAULT_WIDGET_TIME_ZONE};
    // The filter boxes the user switched off: impact levels (or "Not rated") and currencies.
    std::vector<std::string> impacts_off;
    std::vector<std::string> currencies_off;
    // Every currency listed in the filters, and whether one seen for the first time comes in
    // unticked once the list is narrowed.
    std::vector<std::string> currencies_known;
    bool hide_new_currencies = true;
    // "Surprises only", its threshold in standard deviations, and whether the table shows the
    // "Surprise" column.
    bool surprises_only = false;
    double surprise_threshold = SURPRISE_THRESHOLD_DEFAULT;
    bool surprise_column = false;
    ShowTimesIn show_times_in;                         // the zone the loaded times are shown in
    ClockFormat clock_format = ClockFormat::published; // how the table writes clock times
    // Further view choices are added here, with their keys in preference_keys.cpp, and read and
    // written in saved_view.cpp.

    friend bool operator==(const SavedView&, const SavedView&) = default;
};

struct PreferencesRead {
    SavedView view;
    std::optional<std::string> warning; // for the start-up status line
};

// Where the platform keeps Tidewell's preferences: "Tidewell/Tidewell.conf" in the user's
// configuration folder, the file QSettings names for the organisation and application
// "Tidewell".
std::filesystem::path default_preferences_path();

// What reading one key gave.
struct KeyRead {
    PreferenceValue value; // the file's, or the key's default
    // The names of the values the file held that this program does not write and that are named
    // in a warning: the key's own, or a name within its group ("column_widths/Event").
    std::vector<std::string> refused{};
    std::size_t dropped = 0; // lists whose items drop alone: the items left out
};

// The preferences file, open for the window's whole life: the platform's usual one, or a given
// file in the same format (QSettings' ini format). Every value is read and written by its key
// (preference_keys.hpp); the saved view, the alert choices and the calendar-file choice are views
// on it. The API key is never kept here.
//
// The file is read once, when this is made, like every file the program keeps (a regular file of
// at most 1 MB, opened without blocking), so a FIFO, a device or a huge file holds nothing up.
// save() writes everything back through the atomic save helper, which replaces only a regular
// file.
class Preferences {
public:
    explicit Preferences(std::optional<std::filesystem::path> file = std::nullopt);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::string location() const;
    // Why the file could not be read ("not a regular file", "larger than 1 MB", the system's
    // description); nothing when it was read or is missing. Such a file gives the defaults.
    const std::optional<std::string>& unreadable() const;
    // The file was read but is not in the ini format; it gives the defaults.
    bool damaged() const;

    // The value the file holds when it passes the key's check, else the key's default.
    KeyRead read(PreferenceKey key) const;
    // Sets a value for the next save; nothing is written yet.
    void set(PreferenceKey key, const PreferenceValue& value);
    void remove(PreferenceKey key);
    // Replaces the file with the preferences as they are now; the reason when it was not. A
    // damaged or oversized file is replaced whole; one that could not be read for another
    // reason (no permission, say) is left alone, since what it holds is unknown.
    std::optional<std::string> save();

    // The saved view. A file that cannot be read or parsed gives the defaults and a warning;
    // a value that is not one this program writes gives that value's default and a warning.
    PreferencesRead read_view() const;
    // Writes the whole view; the reason when the file could not be written.
    std::optional<std::string> write_view(const SavedView& view);

private:
    struct OpenFile;
    std::unique_ptr<OpenFile> file_;
};

// Reads the keys of one view, gathering the names refused for its warning.
class KeyReader {
public:
    explicit KeyReader(const Preferences& preferences)
        : preferences_(preferences) {}

    // The key's value, of the type its entry names; `dropped` counts the items left out.
    template <typename T>
    T get(PreferenceKey key, std::size_t* dropped = nullptr) {
        KeyRead read = preferences_.read(key);
        refused_.insert(refused_.end(), read.refused.begin(), read.refused.end());
        if (dropped != nullptr) {
            *dropped += read.dropped;
        }
        return std::get<T>(std::move(read.value));
    }

    const std::vector<std::string>& refused() const { return refused_; }

private:
    const Preferences& preferences_;
    std::vector<std::string> refused_;
};

// "Saved preferences in <file> hold values this program does not use (<keys>); their defaults
// are used."; nothing when `keys` is empty.
std::optional<std::string> refused_values_warning(const Preferences& preferences,
                                                  const std::vector<std::string>& keys);

} // namespace tidewell::window
