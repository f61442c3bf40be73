#pragma once

#include "app/core/calendar_date.hpp"
#include "app/core/event_row.hpp"
#include "app/core/release_moment.hpp"

#include <chrono>

namespace tidewell {

// Whether a row is over: its release moment is before `now`, or, for a row without one (no
// clock time, no known zone), its date is before `today`. A row without a date never is.
bool row_is_past(const EventRow& row, const RowTiming& timing, std::chrono::sys_seconds now,
                 CalendarDate today);

} // namespace tidewell
