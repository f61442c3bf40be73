#pragma once

#include "app/core/rows/calendar_date.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// The English three-letter name of a date's weekday ("Tue"), whatever the locale.
std::string_view weekday_abbreviation(CalendarDate date);

// A row's Date as the table shows it: "Tue 2026-12-15"; the text alone when there is no date.
std::string date_with_weekday(std::string_view text, std::optional<CalendarDate> date);

} // namespace tidewell
