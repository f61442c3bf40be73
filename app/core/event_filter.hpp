#pragma once

#include "app/core/event_row.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// The search text as the filter compares it: trimmed and fully case-folded.
std::string fold_search_text(std::string_view search_text);

// True when `folded_query` is empty or some display value of the row as the table shows it
// (shown_value), case-folded, contains it.
bool row_matches(const EventRow& row, std::string_view folded_query);

// The rows that match the (unfolded) search text, in their original order.
std::vector<EventRow> rows_matching(const std::vector<EventRow>& rows,
                                    std::string_view search_text);

} // namespace tidewell
