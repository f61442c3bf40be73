#pragma once

#include "app/core/event_row.hpp"

#include <string_view>

namespace tidewell {

// The text the table shows for a display column: the value as the page published it ("4.50%")
// for Actual, Consensus and Previous when the source gave one, otherwise the column's value.
// Search goes by these texts; the CSV export keeps the values themselves.
std::string_view shown_value(const EventRow& row, std::string_view column);

} // namespace tidewell
