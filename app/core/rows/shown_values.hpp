#pragma once

#include "app/core/rows/event_row.hpp"

#include <optional>
#include <string_view>

namespace tidewell {

// The value text as the page published it ("4.50%") for Actual, Consensus and Previous, when
// the source gave one; nothing otherwise and for other columns.
std::optional<std::string_view> published_value(const EventRow& row, std::string_view column);

// The text the table shows for a display column: the published text when there is one,
// otherwise the column's value. Search goes by these texts; the CSV export keeps the values.
std::string_view shown_value(const EventRow& row, std::string_view column);

} // namespace tidewell
