/*
 * Checks the list of Windows time zone names the widget can be asked for, each paired with an IANA
 * zone. The tests cover the list itself, the label of an entry at a given moment, the lookup of an
 * entry from typed text, and the default entry. The last one builds request addresses with the
 * client to show that choosing the default changes nothing in them.
 */
#include "app/core/zones/widget_time_zones.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/text/text.hpp"
#include "quillon/quillon.hpp"
#include "quillon/widget_zone.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

const WidgetTimeZone INDIA{"India Standard Time", "Asia/Calcutta"};
const WidgetTimeZone EASTERN{"Eastern Standard Time", "America/New_York"};

TEST(WidgetTimeZones, ListsEachWindowsNameOnceWithTheZoneICUMapsItTo) {
    const auto& zones = widget_time_zones();
    ASSERT_GT(zones.size(), 100u);
    const auto folded = [](const WidgetTimeZone& zone) {
        return base::text::ascii_lower(zone.windows_name);
    };
    // The names are compared in lower case, so two that differ only in case count as duplicates.
    // Looking at neighbours finds every duplicate only because the list is sorted.
    EXPECT_TRUE(std::ranges::is_sorted(zones, {}, folded));
    EXPECT_EQ(std::ranges::adjacent_find(zones, {}, folded), zones.end());
    for (const auto& zone : zones) {
        EXPECT_EQ(quillon::iana_zone_for_windows_name(zone.windows_name), zone.iana_zone)
            << zone.windows_name;
        EXPECT_TRUE(is_known_zone(zone.iana_zone)) << zone.iana_zone;
    }
    for (const WidgetTimeZone& wanted :
         {INDIA, EASTERN, WidgetTimeZone{"GMT Standard Time", "Europe/London"},
          WidgetTimeZone{"Nepal Standard Time", "Asia/Katmandu"}}) {
        EXPECT_NE(std::ranges::find(zones, wanted), zones.end()) << wanted.windows_name;
    }
}

TEST(WidgetTimeZones, LabelsCarryTheOffsetAtTheGivenMoment) {
    // India has no summer time, so its label is the same at both moments; New York goes from
    // UTC-05:00 to UTC-04:00.
    const sys_seconds winter = sys_days{year{2026} / January / 15};
    const sys_seconds summer = sys_days{year{2026} / July / 15};
    const struct {
        WidgetTimeZone zone;
        sys_seconds now;
        const char* label;
    } cases[] = {
        {INDIA, winter, "India Standard Time \u2014 Asia/Calcutta (UTC+05:30)"},
        {INDIA, summer, "India Standard Time \u2014 Asia/Calcutta (UTC+05:30)"},
        {EASTERN, winter, "Eastern Standard Time \u2014 America/New_York (UTC-05:00)"},
        {EASTERN, summer, "Eastern Standard Time \u2014 America/New_York (UTC-04:00)"},
        {{"Nepal Standard Time", "Asia/Katmandu"},
         winter,
         "Nepal Standard Time \u2014 Asia/Katmandu (UTC+05:45)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widget_time_zone_label(c.zone, c.now), c.label);
    }
}

TEST(WidgetTimeZones, NamedByAWindowsNameOrAnIanaZone) {
    // Case and outer blanks do not matter. An IANA zone also finds its entry through another name
    // or a zone that shares the Windows name: "America/Detroit" gives the Eastern entry with New
    // York as its zone. Percent-encoded text is not decoded.
    const std::pair<const char*, std::optional<WidgetTimeZone>> cases[] = {
        {"India Standard Time", INDIA},
        {" india standard TIME ", INDIA},
        {"Asia/Kolkata", INDIA},
        {"Asia/Calcutta", INDIA},
        {"America/New_York", EASTERN},
        {"America/Detroit", EASTERN},
        {"Europe/London", WidgetTimeZone{"GMT Standard Time", "Europe/London"}},
        {"", std::nullopt},
        {"Nowhere Standard Time", std::nullopt},
        {"Mars/Olympus", std::nullopt},
        {"Etc/Unknown", std::nullopt},
        {"Factory", std::nullopt},
        {"India%20Standard%20Time", std::nullopt},
    };
    for (const auto& [text, zone] : cases) {
        EXPECT_EQ(widget_time_zone_named(text), zone) << text;
    }
}

// The default asks the widget for exactly what the client asked for before there was a choice.
TEST(WidgetTimeZones, TheDefaultKeepsTheClientsOwnAddress) {
    // The next check dereferences the result, so an unknown default has to stop the test here.
    ASSERT_TRUE(widget_time_zone_named(DEFAULT_WIDGET_TIME_ZONE));
    EXPECT_EQ(widget_time_zone_named(DEFAULT_WIDGET_TIME_ZONE)->windows_name,
              DEFAULT_WIDGET_TIME_ZONE);
    // No time zone is ever set on this client, so its address shows the built-in one.
    const quillon::Quillon untouched("k");
    quillon::Quillon chosen("k");
    chosen.timezone(std::string(DEFAULT_WIDGET_TIME_ZONE));
    EXPECT_EQ(chosen.url("20260301", "20260331"), untouched.url("20260301", "20260331"));
    EXPECT_NE(untouched.url("20260301", "20260331").find("&timezone=Eastern%20Standard%20Time&"),
              std::string::npos);
}

} // namespace
} // namespace tidewell
