/*
 * Turns a row's texts into a clock time and a UTC instant; release_moment and row_timings both go
 * through row_timing, so single and batch readings agree.
 */
#include "app/core/zones/release_moment.hpp"

#include "app/core/zones/zone_rules.hpp"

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
    return row_timing(row).release;
}

RowTiming row_timing(const EventRow& row) {
    RowTiming timing{row_clock_time(row), std::nullopt};
    if (timing.clock_time && row._date && !row.time_zone.empty()) {
        // The date counts as local midnight: 8:30 added to it, in a zone at UTC-04:00, gives 12:30
        // UTC. An unknown zone leaves release empty while clock_time stays set.
        timing.release = zone_to_utc(
            std::chrono::local_days{*row._date} + timing.clock_time->since_midnight, row.time_zone);
    }
    return timing;
}

std::vector<RowTiming> row_timings(const std::vector<EventRow>& rows) {
    std::vector<RowTiming> timings;
    timings.reserve(rows.size());
    for (const EventRow& row : rows) {
        timings.push_back(row_timing(row));
    }
    return timings;
}

} // namespace tidewell
