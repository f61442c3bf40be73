/*
 * Puts a weekday name in front of a date text, leaving the text alone when there is no valid date.
 */
#include "app/core/rows/shown_date.hpp"

#include <array>

namespace tidewell {

std::string_view weekday_abbreviation(CalendarDate date) {
    // c_encoding() counts from Sunday as 0, so Sun must stay first: 2026-12-15 gives 2, "Tue".
    static constexpr std::array<std::string_view, 7> NAMES = {"Sun", "Mon", "Tue", "Wed",
                                                              "Thu", "Fri", "Sat"};
    return NAMES[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}

std::string date_with_weekday(std::string_view text, std::optional<CalendarDate> date) {
    if (!date || !date->ok() || text.empty()) {
        return std::string(text);
    }
    std::string shown(weekday_abbreviation(*date));
    shown += ' ';
    shown += text;
    return shown;
}

} // namespace tidewell
