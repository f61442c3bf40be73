#pragma once

#include "scraper_substitute/substitute_config.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tidewell::substitute {

// The recorded file that answers a page address, relative to the replay folder:
//   calendar site: "calendar-site/" + the address after the base with the leading "/" dropped
//                  and every character other than a letter, digit, ".", "-" or "=" written
//                  as "_", + ".html"   ("/calendar?week=jan5.2026" -> calendar_week=jan5.2026.html)
//   widget:        "widget/day.html", "widget/week.html" or
//                  "widget/range-<start>-<end>.html" (from the view, start and end parameters)
// No value for an address of neither base. Widget files hold the page itself; the substitute
// wraps it in the widget's JSON form.
std::optional<std::filesystem::path> replay_file_name(const SubstituteConfig& config,
                                                      std::string_view page_url);

} // namespace tidewell::substitute
