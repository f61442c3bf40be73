#pragma once

#include "quillon/widget_zone.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The zones FX Street can be asked to write its times in. The widget's address names a Windows
// zone ("India Standard Time"); ICU maps each to the IANA zone the rows are then written in.
namespace tidewell {

// What the widget is asked for unless the user chose otherwise: the address the client builds by
// itself ("timezone=Eastern%20Standard%20Time").
inline constexpr std::string_view DEFAULT_WIDGET_TIME_ZONE = quillon::DEFAULT_ZONE_NAME;

struct WidgetTimeZone {
    std::string windows_name; // "India Standard Time": what the widget's address carries
    std::string iana_zone;    // "Asia/Calcutta": ICU's zone for it, the zone of the rows

    friend bool operator==(const WidgetTimeZone&, const WidgetTimeZone&) = default;
};

// Every Windows zone name ICU maps to an IANA zone, once each, in alphabetical order regardless
// of letter case. Read from ICU once per process.
const std::vector<WidgetTimeZone>& widget_time_zones();

// "India Standard Time — Asia/Calcutta (UTC+05:30)", with the zone's offset at `now`.
std::string widget_time_zone_label(const WidgetTimeZone& zone, std::chrono::sys_seconds now);

// The widget zone a text names once trimmed: a Windows zone name of the list (any letter case),
// or an IANA zone ICU gives a Windows name for ("Asia/Kolkata" gives India Standard Time). No
// value for anything else.
std::optional<WidgetTimeZone> widget_time_zone_named(std::string_view text);

} // namespace tidewell
