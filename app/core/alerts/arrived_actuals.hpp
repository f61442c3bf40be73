#pragma once

#include "app/core/rows/event_row.hpp"

#include <vector>

namespace tidewell {

// Which of the `fresh` rows brought an actual that `earlier` did not have: the same event (by
// date, time, event and currency) was listed before with another actual, mostly none. One flag
// per fresh row; events that were not listed before are not marked.
std::vector<bool> arrived_actuals(const std::vector<EventRow>& earlier,
                                  const std::vector<EventRow>& fresh);

} // namespace tidewell
