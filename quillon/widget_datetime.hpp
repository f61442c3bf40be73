#pragma once

#include "quillon/widget_year.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The pattern the widget's date heading and event time follow together, e.g.
// "Monday, Jan 06 14:30". The text carries no year.
inline constexpr std::string_view widget_datetime_pattern = "%A, %b %d %H:%M";

struct WidgetDateTime {
    std::optional<std::chrono::local_seconds> moment;
    std::string error; // why the text does not read; empty when `moment` is set
};

// The month, day and time of day a widget date-time text names.
struct WidgetClockReading {
    std::chrono::month_day day;
    std::chrono::minutes time_of_day;
};

struct WidgetClockText {
    std::optional<WidgetClockReading> reading;
    std::string error; // why the text does not read; empty when `reading` is set
};

// Reads `text` with widget_datetime_pattern: a full English weekday name, ", ", an English
// three-letter month abbreviation, the day, and hours:minutes on the 24-hour clock. Names match
// without regard to case; day, hours and minutes take one or two digits; a blank matches a run
// of white space; the whole text must match. The weekday must be a real name but is not checked
// against the date; the day must exist in its month in some year (29 February does).
WidgetClockText read_widget_clock(std::string_view text);

// Reads `text` as read_widget_clock does, in the year `rule` gives its day; no moment when the
// day exists in none of the rule's years.
WidgetDateTime read_widget_datetime(std::string_view text, const WidgetYearRule& rule);

// Reads `text` as read_widget_clock does, in `year`; no moment when the day does not exist in it.
WidgetDateTime read_widget_datetime(std::string_view text, std::chrono::year year);

// Writes "%Y.%m.%d %H:%M:%S".
std::string format_widget_timestamp(std::chrono::local_seconds moment);

} // namespace quillon
