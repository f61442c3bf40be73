#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tidewell {

// Whether a row is over: its release moment is before `now`, or, for a row without one (no
// clock time, no known zone), its date is before `today`. A row without a date never is.
bool row_is_past(const EventRow& row, const RowTiming& timing, std::chrono::sys_seconds now,
                 CalendarDate today);

// Which of a set of rows are over (row_is_past), kept between calls: worked out again only when
// the rows are others, the day changes, the clock goes back or a kept row's release moment
// passes, so asking again and again costs nothing while nothing is released.
class PastFlags {
public:
    // One flag per row; `rows_version` changes whenever the rows (or their timings) do.
    const std::vector<bool>& at(std::uint64_t rows_version, const std::vector<EventRow>& rows,
                                const std::vector<RowTiming>& timings, std::chrono::sys_seconds now,
                                CalendarDate today);

private:
    std::optional<std::uint64_t> version_;
    std::vector<bool> flags_;
    CalendarDate today_;
    std::chrono::sys_seconds since_{};
    // The earliest release moment not over at `since_`; none when no such row is left.
    std::optional<std::chrono::sys_seconds> until_;
};

} // namespace tidewell
