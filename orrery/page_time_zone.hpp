#pragma once

#include "base/html/document.hpp"

#include <string>
#include <string_view>

namespace orrery {

// The IANA zone a calendar page writes its dates and times in. A full page names it twice: in
// the head's settings script (`timezone_name: 'Australia/Perth',`) and in the body's print
// header (`Calendar Time Zone: Australia/Perth (GMT +8)`); the script is read first. Empty when
// neither names a zone that ICU knows (a page saved as the bare table names none).
std::string page_time_zone(const base::html::Document& page);

// True when ICU knows `zone` as a time-zone id ("America/New_York", "UTC", "GMT+05:00").
// "Etc/Unknown" and "Factory", which ICU opens with UTC's rules, name no zone and are refused.
bool is_time_zone_id(std::string_view zone);

} // namespace orrery
