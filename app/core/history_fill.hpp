#pragma once

#include "app/core/calendar_date.hpp"

namespace tidewell::history {

// How many past months "Fill history" fetches unless the user picks another number, and the
// most it offers.
inline constexpr int DEFAULT_FILL_MONTHS = 12;
inline constexpr int MOST_FILL_MONTHS = 60;

// The dates a fill fetches: the first day of the earliest month to the last day of the latest.
struct FillRange {
    CalendarDate start;
    CalendarDate end;

    friend bool operator==(const FillRange&, const FillRange&) = default;
};

// The `months` whole calendar months before the month of `today` (at least one). The current
// month is left out: its releases come with the table's own fetches.
FillRange fill_range(CalendarDate today, int months);

} // namespace tidewell::history
