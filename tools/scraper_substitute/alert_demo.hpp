#pragma once

#include "sample_pages/sample_events.hpp"

#include <chrono>
#include <string_view>

namespace tidewell::substitute {

// The release the substitute adds a few minutes ahead of the moment it serves a page, so that a
// first run against it can show an alert: scripts/run.sh watches it on both calendars.
inline constexpr std::string_view ALERT_DEMO_TITLE = "Alert Demo Release";
inline constexpr std::chrono::minutes ALERT_DEMO_AHEAD{6};

// The demo release at the first quarter hour ALERT_DEMO_AHEAD or more after `now`, on its day
// in New York (the sample calendar's zone).
sample::OneOffRelease alert_demo(std::chrono::sys_seconds now);

} // namespace tidewell::substitute
