#pragma once

#include "app/core/rows/choice_table.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sources and time frames a fetch can ask for: the window's labels and the keys that
// fetch_events and the command-line tool take.
namespace tidewell {

enum class Source { calendar_widget, calendar_site, both };

struct SourceChoice {
    std::string_view label; // the window's menu entry
    std::string_view key;   // the label lower-cased
    std::string_view alias; // the client's own name, accepted as a key too
    Source source;
    std::string_view saved; // kept in the preferences; stays when the label changes
};

// In the order of the window's menu.
inline constexpr std::array<SourceChoice, 3> SOURCE_CHOICES = {{
    {"FX Street", "fx street", "quillon", Source::calendar_widget, "fx_street"},
    {"Forex Factory", "forex factory", "orrery", Source::calendar_site, "forex_factory"},
    {"Both", "both", "both", Source::both, "both"},
}};

enum class Timeframe { today, week, month, specific };

// The key is what the command-line tool takes, compared exactly; the label is the window's
// menu entry.
using TimeframeChoice = Choice<Timeframe>;

inline constexpr std::string_view SPECIFIC_DATES_LABEL = "Specific dates";
inline constexpr std::string_view SPECIFIC_KEY = "specific";

// In the order of the window's menu.
inline constexpr std::array<TimeframeChoice, 4> TIMEFRAME_CHOICES = {{
    {Timeframe::today, "today", "Today"},
    {Timeframe::week, "week", "This week"},
    {Timeframe::month, "month", "This month"},
    {Timeframe::specific, SPECIFIC_KEY, SPECIFIC_DATES_LABEL},
}};

// A fresh window's choices, and the command-line tool's: the first entry of each menu.
inline constexpr const SourceChoice& DEFAULT_SOURCE = SOURCE_CHOICES.front();
inline constexpr const TimeframeChoice& DEFAULT_TIMEFRAME = TIMEFRAME_CHOICES.front();

// The currencies FX Street rows are kept in, as the Settings page offers them; the first is the
// default.
struct WidgetCurrencyChoice {
    std::string_view label; // the Settings page's entry
    std::string_view key;   // kept among the preferences
    bool all_currencies;    // what the widget client is told
};

inline constexpr std::array<WidgetCurrencyChoice, 2> WIDGET_CURRENCY_CHOICES = {{
    {"The eight majors", "majors", false},
    {"Every currency the widget lists", "every", true},
}};

// The source a text names once trimmed and lower-cased ("FX Street", " orrery ", ...).
std::optional<Source> source_named(std::string_view text);

// The menu label and the key of a source ("FX Street", "fx street").
std::string_view label_of(Source source);
std::string_view key_of(Source source);

// The time frame a key names ("week"), exactly; nothing for any other text.
std::optional<Timeframe> timeframe_keyed(std::string_view key);
// The time frame of a menu label ("This week"), exactly; nothing for any other text.
std::optional<Timeframe> timeframe_labelled(std::string_view label);
std::string_view key_of(Timeframe timeframe);
std::string_view label_of(Timeframe timeframe);

// The time-frame key of a menu label ("This week" gives "week"); nothing for any other text.
std::optional<std::string_view> timeframe_key(std::string_view label);

// Whether `key` is one of the time-frame keys, letter case included.
bool is_timeframe_key(std::string_view key);

std::vector<std::string> source_labels();
std::vector<std::string> timeframe_labels();

} // namespace tidewell
