/*
 * Works out which dates a history fill covers.
 */
#include "app/core/history/history_fill.hpp"

#include <algorithm>

namespace tidewell::history {

FillRange fill_range(CalendarDate today, int months) {
    using namespace std::chrono;
    const year_month this_month = today.year() / today.month();
    // From 15 March, 2 months reach back to 1 January; 0 counts as 1.
    const year_month first = this_month - std::chrono::months{std::max(months, 1)};
    return {first / day{1}, today};
}

} // namespace tidewell::history
