#pragma once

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

// Reads `text` with widget_datetime_pattern in `year`: a full English weekday name, ", ", an
// English three-letter month abbreviation, the day, and hours:minutes on the 24-hour clock.
// Names match without regard to case; day, hours and minutes take one or two digits; a blank
// matches a run of white space; the whole text must match. The weekday must be a real name but
// is not checked against the date; the day must exist in `year`.
WidgetDateTime read_widget_datetime(std::string_view text, std::chrono::year year);

// Writes "%Y.%m.%d %H:%M:%S".
std::string format_widget_timestamp(std::chrono::local_seconds moment);

} // namespace quillon
