#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {

// Longest start-up text shown after the prefix, in code points.
inline constexpr std::size_t STARTUP_MESSAGE_LIMIT = 180;

// The status-line text for the start-up messages: joined, white space collapsed to single
// blanks, cut after 180 code points, behind "Startup warning: ". Nothing when there are none.
std::optional<std::string> startup_status_text(const std::vector<std::string>& messages);

} // namespace tidewell::window
