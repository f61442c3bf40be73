#pragma once

#include "app/core/event_row.hpp"

#include <string>
#include <vector>

namespace tidewell::cli {

// The rows as a JSON array of objects with the eight display keys in display order, then
// "Impact", "Outcome" (empty texts when none), "Published" (an object of the Consensus,
// Previous and Actual texts as the page wrote them, empty when not given) and "Time zone" (the
// IANA zone Date and Time are written in, empty when unknown), and a final newline. The hidden
// date is not written.
std::string events_json(const std::vector<EventRow>& rows);

} // namespace tidewell::cli
