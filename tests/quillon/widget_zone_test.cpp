/*
 * Looks up Windows time zone names, with spaces either plain or percent-encoded, and compares the
 * IANA zone returned for each.
 */
#include "quillon/widget_zone.hpp"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(WidgetZone, WindowsNamesAsTheAddressWritesThemMapToIanaZones) {
    // An escape cut short, an unknown name and an empty name all expect an empty zone.
    const std::pair<const char*, const char*> cases[] = {
        {"Eastern%20Standard%20Time", "America/New_York"},
        {"Eastern Standard Time", "America/New_York"},
        {"GMT%20Standard%20Time", "Europe/London"},
        {"W.%20Australia%20Standard%20Time", "Australia/Perth"},
        {"Tokyo Standard Time", "Asia/Tokyo"},
        {"Eastern%2", ""},
        {"Nowhere%20Standard%20Time", ""},
        {"", ""},
    };
    for (const auto& [name, zone] : cases) {
        EXPECT_EQ(iana_zone_for_windows_name(name), zone) << name;
    }
}

} // namespace
} // namespace quillon
