#pragma once

#include <chrono>
#include <string>

namespace tidewell {

// A calendar date without time of day or time zone.
using CalendarDate = std::chrono::year_month_day;

// YYYY-MM-DD
std::string iso_text(CalendarDate date);

// Whole days from `from` to `to` (negative when `to` is earlier).
inline long long days_between(CalendarDate from, CalendarDate to) {
    return (std::chrono::sys_days{to} - std::chrono::sys_days{from}).count();
}

} // namespace tidewell
