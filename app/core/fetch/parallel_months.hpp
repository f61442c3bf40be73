#pragma once

#include "app/core/rows/event_row.hpp"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

namespace tidewell {

// How many month pages of one range are requested at the same time.
inline constexpr std::size_t MONTHS_IN_FLIGHT = 4;

// How many months of a range are done, out of how many. Called from the threads that fetch the
// months (first with 0 done, before any request), so it must be safe to call from any thread.
using MonthProgress = std::function<void(std::size_t done, std::size_t total)>;

// The rows of the month at `index`; throws to fail that month (FetchError for a failure text).
using MonthFetch = std::function<std::vector<EventRow>(std::size_t index)>;

// Fetches months 0 to count - 1 with up to `in_flight` of them running at once, started in
// month order, and returns their rows month after month. The earliest month that failed fails
// the whole range with its own exception: months after it are not started, and the requests of
// the ones running are abandoned. Once `stop` is asked to stop, no month starts, the running
// requests are abandoned and FetchCancelled is thrown.
std::vector<EventRow> fetch_months(std::size_t count, const MonthFetch& fetch_month,
                                   std::stop_token stop, const MonthProgress& progress = {},
                                   std::size_t in_flight = MONTHS_IN_FLIGHT);

} // namespace tidewell
