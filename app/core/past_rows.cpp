/*
 * Decides whether a row is over; the date counts only when there is no release moment.
 */
#include "app/core/past_rows.hpp"

namespace tidewell {

bool row_is_past(const EventRow& row, const RowTiming& timing, std::chrono::sys_seconds now,
                 CalendarDate today) {
    if (timing.release) {
        // Strictly before: a release at exactly `now` is not past.
        return *timing.release < now;
    }
    return row._date && std::chrono::sys_days{*row._date} < std::chrono::sys_days{today};
}

} // namespace tidewell
