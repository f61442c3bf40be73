#pragma once

#include "app/core/rows/event_row.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tidewell::cli {

// The rows as a JSON array of objects with the eight display keys in display order, then
// "Impact", "Outcome" (empty texts when none), "Published" (an object of the Consensus,
// Previous and Actual texts as the page wrote them, empty when not given) and "Time zone" (the
// IANA zone Date and Time are written in, empty when unknown), "Surprise" (the surprise in
// standard deviations, or null), and a final newline. The hidden
// date is not written. With `with_sources` (rows merged from both calendars) each object ends
// with "Sources", the calendars that list the event.
std::string events_json(const std::vector<EventRow>& rows, bool with_sources = false);

// One row's object of that array.
nlohmann::ordered_json event_object(const EventRow& row, bool with_sources = false);

// A JSON array as the CLI writes it: two blanks of indent, bytes that are not UTF-8 replaced,
// a final newline.
std::string json_text(const nlohmann::ordered_json& array);

} // namespace tidewell::cli
