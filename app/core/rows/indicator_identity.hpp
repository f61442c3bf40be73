#pragma once

#include "app/core/rows/event_row.hpp"

#include <string>
#include <string_view>

// What names a recurring indicator, the same for every release of it: the history archive keys
// its indicators by it, and the alerts keep the indicators a user watches by it.
namespace tidewell {

// The label a source is kept under: the menu label of a known source ("forex factory" and
// "orrery" both give "Forex Factory"), any other text trimmed.
std::string source_label(std::string_view source);

// An indicator within its source: "id <id>" by the calendar's own id where the row has one,
// else "name <currency>\x1f<event>".
std::string identity_in_source(const EventRow& row);

// An indicator across sources: "<source label>\x1e<identity_in_source>".
std::string indicator_identity(std::string_view source, const EventRow& row);

} // namespace tidewell
