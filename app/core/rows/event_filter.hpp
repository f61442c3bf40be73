#pragma once

#include "app/core/rows/event_row.hpp"

#include <array>
#include <string>
#include <string_view>

namespace tidewell {

// The search text as the filter compares it: trimmed and fully case-folded.
std::string fold_search_text(std::string_view search_text);

// The texts a search looks through: what the display columns show (shown_value), in their
// order, and last the widget's name of the event in a row merged from both calendars (empty
// in other rows).
std::array<std::string_view, DISPLAY_COLUMNS.size() + 1> searched_texts(const EventRow& row);

// Whether one of the row's searched texts, case-folded, contains `folded_query` (as
// fold_search_text gives it); every row matches an empty query.
bool matches_search(const EventRow& row, std::string_view folded_query);

} // namespace tidewell
