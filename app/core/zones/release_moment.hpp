#pragma once

#include "app/core/rows/clock_time.hpp"
#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <optional>
#include <vector>

namespace tidewell {

// The row's Time as a clock time; no value when it is none ("All Day", "Tentative", "") or
// when the source gave no time and the text only stands in for one (EventRow::untimed).
std::optional<ClockTime> row_clock_time(const EventRow& row);

// The instant an event is released: its date and clock time read in the row's time zone. No
// value when the row has no date, its time is not a clock time (row_clock_time), or its zone
// is unknown.
std::optional<std::chrono::sys_seconds> release_moment(const EventRow& row);

// A row's clock time and release moment together: kept beside rows whose texts are read once,
// when they arrive or are moved to another zone, for the zone line, the zone conversion and
// the next release, which ask for them again and again.
struct RowTiming {
    std::optional<ClockTime> clock_time;             // row_clock_time
    std::optional<std::chrono::sys_seconds> release; // release_moment

    friend bool operator==(const RowTiming&, const RowTiming&) = default;
};

RowTiming row_timing(const EventRow& row);
// One timing per row, in the rows' order.
std::vector<RowTiming> row_timings(const std::vector<EventRow>& rows);

} // namespace tidewell
