#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The zone the widget is asked to write its times in unless told otherwise: its Windows name,
// and the same name as the address writes it (what the client starts with).
inline constexpr std::string_view DEFAULT_ZONE_NAME = "Eastern Standard Time";
inline constexpr std::string_view DEFAULT_TIMEZONE = "Eastern%20Standard%20Time";

// The IANA zone of the Windows zone name a widget address carries, written as in the address
// ("Eastern%20Standard%20Time") or plainly ("Eastern Standard Time"): "America/New_York".
// Empty when ICU does not know the name.
std::string iana_zone_for_windows_name(std::string_view windows_name);

} // namespace quillon
