#pragma once

#include "app/core/zones/day_window.hpp"

namespace tidewell {

// The window of days one step before (`steps` < 0) or after the given one: a whole calendar
// month moves by whole months, any other window by its own length (a week by seven days, a
// single day by one).
DayWindow stepped_days(DayWindow window, int steps);

} // namespace tidewell
