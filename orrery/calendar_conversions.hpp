#pragma once

#include <chrono>
#include <optional>
#include <string>

// The value readers of the calendar table's cells.
namespace orrery::calendar_conversions {

// A number cell such as "0.3%", "<0.1%", "215K" or "4.11|3.9"; 0.0 when nothing can be read.
double convert_to_float(const std::string& value);

// What convert_to_float reads of `value`, or no value when the text holds no number ("",
// "n/a", "--5"), so that a published 0.0% tells itself apart from an empty cell.
std::optional<double> read_float(const std::string& value);

// The date the time reader puts under a time of day that carries no date.
inline constexpr std::chrono::sys_days time_reader_default_date{std::chrono::year{1900} /
                                                                std::chrono::January / 1};

// A time cell such as "8:30am", "12:15am" or "14:00" as that time on the default date; no value
// for "All Day", "Tentative" and every text that does not fit.
std::optional<std::chrono::sys_seconds> convert_to_datetime(const std::string& time_str);

} // namespace orrery::calendar_conversions
