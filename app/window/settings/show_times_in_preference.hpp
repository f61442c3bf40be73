#pragma once

#include "app/core/zones/show_times_in.hpp"

#include <QString>
#include <chrono>
#include <optional>

namespace tidewell::window {

// The Settings entry of a choice: "As published", "This computer's time zone", "UTC", or the
// zone id with its offset from UTC at `now`, "Asia/Tokyo (UTC+09:00)".
QString show_times_in_label(const ShowTimesIn& choice, std::chrono::sys_seconds now);
// An entry without its offset: "Asia/Tokyo (UTC+09:00)" gives "Asia/Tokyo"; other text is
// returned trimmed.
QString without_utc_offset(const QString& entry);
// The choice an entry names (the three fixed entries in any letter case, or a zone id ICU
// knows, with or without its offset); no value for anything else.
std::optional<ShowTimesIn> show_times_in_from_label(const QString& label);

} // namespace tidewell::window
