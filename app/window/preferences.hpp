#pragma once

#include "app/core/zones/clock_format.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"

#include <QByteArray>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {

// The view the window keeps between runs. Every member holds its default until read.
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
    ShowTimesIn show_times_in;                         // the zone the loaded times are shown in
    ClockFormat clock_format = ClockFormat::published; // how the table writes clock times
    // Further view choices are added here, with their keys, checks and defaults in read_view()
    // and write_view().

    friend bool operator==(const SavedView&, const SavedView&) = default;
};

struct PreferencesRead {
    SavedView view;
    std::optional<std::string> warning; // for the start-up status line
};

// The preferences file: the platform's usual one (QSettings), or a given file in the same
// format. The API key is never kept here.
class Preferences {
public:
    explicit Preferences(std::optional<std::filesystem::path> file = std::nullopt);

    // The saved view. A file that cannot be read or parsed gives the defaults and a warning;
    // a value that is not one this program writes gives that value's default and a warning.
    PreferencesRead read_view() const;
    // Writes the whole view; the reason when the file could not be written.
    std::optional<std::string> write_view(const SavedView& view) const;

    std::string location() const;

private:
    std::optional<std::filesystem::path> file_;
};

} // namespace tidewell::window
