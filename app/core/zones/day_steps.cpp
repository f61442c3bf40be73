/*
 * Steps a window of days back or forth, by months when it is exactly one calendar month and by its
 * own length otherwise.
 */
#include "app/core/zones/day_steps.hpp"

namespace tidewell {
namespace {

bool whole_month(DayWindow window) {
    const std::chrono::year_month_day_last last{window.first.year() / window.first.month() /
                                                std::chrono::last};
    return window.first.day() == std::chrono::day{1} && window.last == CalendarDate{last};
}

} // namespace

DayWindow stepped_days(DayWindow window, int steps) {
    if (whole_month(window)) {
        // Both ends are rebuilt from the month, so January 1 to 31 steps to the whole of February,
        // and December carries into the next year.
        const std::chrono::year_month month =
            window.first.year() / window.first.month() + std::chrono::months{steps};
        return {CalendarDate{month / 1}, CalendarDate{month / std::chrono::last}};
    }
    // Both ends count, hence the one added: Sunday to Saturday are six days apart but shift by
    // seven.
    const std::chrono::days shift{(days_between(window.first, window.last) + 1) * steps};
    return {CalendarDate{std::chrono::sys_days{window.first} + shift},
            CalendarDate{std::chrono::sys_days{window.last} + shift}};
}

} // namespace tidewell
