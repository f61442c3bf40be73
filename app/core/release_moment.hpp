#pragma once

#include "app/core/event_row.hpp"

#include <chrono>
#include <optional>

namespace tidewell {

// The instant an event is released: its date and clock time read in the row's time zone. No
// value when the row has no date, its time is not a clock time ("All Day", "Tentative", ""),
// or its zone is unknown.
std::optional<std::chrono::sys_seconds> release_moment(const EventRow& row);

} // namespace tidewell
