#pragma once

#include "app/core/clock_time.hpp"
#include "app/core/event_row.hpp"

#include <chrono>
#include <optional>

namespace tidewell {

// The row's Time as a clock time; no value when it is none ("All Day", "Tentative", "") or
// when the source gave no time and the text only stands in for one (EventRow::untimed).
std::optional<ClockTime> row_clock_time(const EventRow& row);

// The instant an event is released: its date and clock time read in the row's time zone. No
// value when the row has no date, its time is not a clock time (row_clock_time), or its zone
// is unknown.
std::optional<std::chrono::sys_seconds> release_moment(const EventRow& row);

} // namespace tidewell
