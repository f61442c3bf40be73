/*
 * Turns a row's date, time text and zone into a UTC instant, stopping at the first part that is
 * missing or unreadable.
 */
#include "app/core/release_moment.hpp"

#include "app/core/zone_rules.hpp"

namespace tidewell {

std::optional<ClockTime> row_clock_time(const EventRow& row) {
    if (row.untimed) {
        return std::nullopt;
    }
    return parse_clock_time(row.time);
}

std::optional<std::chrono::sys_seconds> release_moment(const EventRow& row) {
    if (!row._date || row.time_zone.empty()) {
        return std::nullopt;
    }
    const auto time = row_clock_time(row);
    if (!time) {
        return std::nullopt;
    }
    // Midnight of the date plus 8:30am is 08:30 local time, which zone_to_utc then converts.
    return zone_to_utc(std::chrono::local_days{*row._date} + time->since_midnight, row.time_zone);
}

} // namespace tidewell
