#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// True when ICU knows `zone` as a time-zone id ("America/New_York", "UTC"); the placeholders
// "Etc/Unknown" and "Factory" are not zones.
bool is_known_zone(std::string_view zone);

// The instant of a wall-clock moment in `zone`, daylight saving included. A moment skipped by a
// change to summer time is read with the offset before the change; a repeated one takes its
// first occurrence. No value for an unknown zone.
std::optional<std::chrono::sys_seconds> zone_to_utc(std::chrono::local_seconds moment,
                                                    std::string_view zone);

// The wall-clock moment in `zone` of an instant; no value for an unknown zone.
std::optional<std::chrono::local_seconds> utc_to_zone(std::chrono::sys_seconds instant,
                                                      std::string_view zone);

// The zone's offset from UTC at an instant, written "UTC+08:00" or "UTC-04:00".
std::optional<std::string> utc_offset_text(std::chrono::sys_seconds instant, std::string_view zone);

// The IANA ids of the world's time zones, one per place ("Africa/Abidjan" ... "Pacific/Wallis"),
// in alphabetical order, with "UTC" among them.
std::vector<std::string> zone_ids();

// The machine's own time zone as an IANA id ("Europe/Berlin"); "UTC" when it cannot be told.
std::string machine_zone();

} // namespace tidewell
