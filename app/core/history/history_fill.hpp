#pragma once

#include "app/core/rows/calendar_date.hpp"

namespace tidewell::history {

// How many past months "Fill history" fetches unless the user picks another number, and the
// most it offers.
inline constexpr int DEFAULT_FILL_MONTHS = 12;
inline constexpr int MOST_FILL_MONTHS = 60;

// The dates a fill fetches: the first day of the earliest month up to the last day asked for.
struct FillRange {
    CalendarDate start;
    CalendarDate end;

    friend bool operator==(const FillRange&, const FillRange&) = default;
};

// The `months` whole calendar months before the month of `today` (at least one), and the month
// of `today` up to `today`: the table's fetches need not have covered the days of this month
// that are over.
FillRange fill_range(CalendarDate today, int months);

} // namespace tidewell::history
