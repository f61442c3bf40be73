#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// How the table writes clock times: as the source published them, or in one form for all.
enum class ClockFormat { published, twenty_four_hour, twelve_hour };

// The preference value of a format: "published", "24h" or "12h".
std::string_view clock_format_key(ClockFormat format);
// The format a preference value names; no value for any other text.
std::optional<ClockFormat> clock_format_from_key(std::string_view key);

// A published Time in the chosen form: "14:30" or "2:30pm" (seconds only when they are not
// zero). Texts that are no clock time ("All Day", "Tentative", "") keep the text as it is, and
// so does the published format, except that "09:00:00" is written "09:00".
std::string shown_clock_time(std::string_view published, ClockFormat format);

} // namespace tidewell
