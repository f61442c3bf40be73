#pragma once

#include "app/core/event_row.hpp"

#include <string>
#include <vector>

namespace tidewell::cli {

// The rows as a JSON array of objects with the eight display keys, in display order, then
// "Time zone" (the IANA zone Date and Time are written in, empty when unknown), and a final
// newline. The hidden date is not written.
std::string events_json(const std::vector<EventRow>& rows);

} // namespace tidewell::cli
