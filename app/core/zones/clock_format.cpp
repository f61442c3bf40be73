/*
 * Translates clock formats to and from their preference keys through one table, and rewrites a
 * published time in the chosen format. Text that does not parse as a clock time passes through
 * unchanged. Parsed times are split into hours, minutes and seconds and printed anew, whatever
 * form they came in.
 */
#include "app/core/zones/clock_format.hpp"

#include "app/core/rows/clock_time.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

namespace tidewell {
namespace {

constexpr std::array<std::pair<ClockFormat, std::string_view>, 3> KEYS = {{
    {ClockFormat::published, "published"},
    {ClockFormat::twenty_four_hour, "24h"},
    {ClockFormat::twelve_hour, "12h"},
}};

} // namespace

std::string_view clock_format_key(ClockFormat format) {
    for (const auto& [known, key] : KEYS) {
        if (known == format) {
            return key;
        }
    }
    // A value missing from the table is treated as its first entry, "published", so that entry
    // must stay first.
    return KEYS.front().second;
}

std::optional<ClockFormat> clock_format_from_key(std::string_view key) {
    for (const auto& [format, known] : KEYS) {
        if (known == key) {
            return format;
        }
    }
    return std::nullopt;
}

std::string shown_clock_time(std::string_view published, ClockFormat format) {
    const auto clock = parse_clock_time(published);
    if (format == ClockFormat::published || !clock) {
        // The widget writes "09:00:00"; its seconds are always zero and only make it longer.
        if (clock && published.size() == 8 && published[2] == ':' && published[5] == ':' &&
            published.ends_with(":00")) {
            return std::string(published.substr(0, 5));
        }
        return std::string(published);
    }
    // The remainder keeps the hour within 0 to 23, so a count of exactly 24 hours reads as
    // midnight.
    const std::chrono::hh_mm_ss parts{clock->since_midnight % std::chrono::days{1}};
    const int hours = static_cast<int>(parts.hours().count());
    const int minutes = static_cast<int>(parts.minutes().count());
    const int seconds = static_cast<int>(parts.seconds().count());
    char text[24];
    if (format == ClockFormat::twenty_four_hour) {
        std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    } else {
        // Hours 0 and 12 both print as 12: 00:05 becomes "12:05am" and 14:30 becomes "2:30pm".
        std::snprintf(text, sizeof text, "%d:%02d", hours % 12 == 0 ? 12 : hours % 12, minutes);
    }
    std::string shown = text;
    if (seconds != 0) {
        std::snprintf(text, sizeof text, ":%02d", seconds);
        shown += text;
    }
    if (format == ClockFormat::twelve_hour) {
        shown += hours < 12 ? "am" : "pm";
    }
    return shown;
}

} // namespace tidewell
