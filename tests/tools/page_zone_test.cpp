/*
 * Checks how sample pages state their time zone and how events and printed times follow it. The
 * calendar tests pass generated pages and small fragments to the client's zone reader. The widget
 * tests follow the zone from the request address, through the events moved into it, to the time
 * cells of the page. Expected times are worked out here with fixed hour differences, which hold
 * for the January dates used.
 */
#include "base/html/document.hpp"
#include "orrery/page_time_zone.hpp"
#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/markup_text.hpp"
#include "sample_pages/page_zone.hpp"
#include "sample_pages/widget_page.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono;
using tidewell::sample::DaySpan;

constexpr year_month_day ymd(int y, unsigned m, unsigned d) {
    return year_month_day{year{y}, month{m}, day{d}};
}

std::string without_scripts(std::string markup) {
    // Each pass erases one script element, with 9 being the length of "</script>", and then
    // searches again from the start. Every opening tag needs a closing one.
    for (auto at = markup.find("<script"); at != std::string::npos; at = markup.find("<script")) {
        markup.erase(at, markup.find("</script>", at) + 9 - at);
    }
    return markup;
}

TEST(CalendarSitePage, StatesItsZoneInTheScriptAndInThePrintHeader) {
    struct Case {
        year_month_day day;
        const char* offset;
    };
    // One date in winter and one in summer, so the stated offset has to change from -5 to -4 while
    // the zone name stays the same.
    for (const auto& [day, offset] : {Case{ymd(2026, 1, 5), "-5"}, Case{ymd(2026, 7, 6), "-4"}}) {
        const std::string markup = tidewell::sample::calendar_site_page({day, day}, day);
        EXPECT_NE(markup.find("    timezone: '" + std::string(offset) +
                              "'.replace('+', ''),\n"
                              "    timezone_name: 'America/New_York',\n"),
                  std::string::npos);
        EXPECT_NE(markup.find("<div>Calendar Time Zone: America/New_York (GMT " +
                              std::string(offset) + ")</div>"),
                  std::string::npos);
        EXPECT_EQ(orrery::page_time_zone(base::html::Document(markup)), "America/New_York");
        const std::string header_only = without_scripts(markup);
        // Makes sure the script's statement is really gone; otherwise the next check could pass
        // without the print header being read.
        ASSERT_EQ(header_only.find("timezone_name"), std::string::npos);
        EXPECT_EQ(orrery::page_time_zone(base::html::Document(header_only)), "America/New_York");
    }
}

// ICU opens "Etc/Unknown" and "Factory" with UTC's rules; a page naming either states no zone,
// and the next name it states is taken.
TEST(CalendarSitePage, PlaceholderZoneNamesAreNoZones) {
    for (const std::string zone : {"Etc/Unknown", "Factory"}) {
        SCOPED_TRACE(zone);
        EXPECT_FALSE(orrery::is_time_zone_id(zone));
        const std::string script = "<script>var c = {timezone_name: '" + zone + "'};</script>";
        // The placeholder alone gives an empty zone. With the header added behind it, the reader
        // has to go on past the placeholder to "Asia/Tokyo".
        EXPECT_EQ(orrery::page_time_zone(base::html::Document(script)), "");
        EXPECT_EQ(orrery::page_time_zone(base::html::Document(
                      script + "<div>Calendar Time Zone: Asia/Tokyo (GMT +9)</div>")),
                  "Asia/Tokyo");
    }
    // A proper identifier for UTC is accepted, so the placeholders are refused for their names and
    // not for having UTC's rules.
    EXPECT_TRUE(orrery::is_time_zone_id("Etc/UTC"));
}

TEST(WidgetPageZone, FollowsTheWindowsZoneOfTheAddress) {
    // The zone is found in the middle or at the end of the query, with its spaces percent-encoded.
    // A missing zone, an unknown one, and a parameter whose name merely ends in "timezone" all
    // give New York.
    const std::pair<const char*, const char*> cases[] = {
        {"/EventDateWidget/GetMini?culture=en-US&view=day&timezone=GMT%20Standard%20Time&x=1",
         "Europe/London"},
        {"/EventDateWidget/"
         "GetMini?culture=en-US&view=week&timezone=W.%20Australia%20Standard%20Time",
         "Australia/Perth"},
        {"/EventDateWidget/GetMini?culture=en-US&timezone=Eastern%20Standard%20Time&view=day",
         "America/New_York"},
        {"/EventDateWidget/GetMini?culture=en-US&view=day", "America/New_York"},
        {"/EventDateWidget/GetMini?culture=en-US&view=day&timezone=Nowhere", "America/New_York"},
        {"/EventDateWidget/GetMini?culture=en-US&view=day&mytimezone=GMT%20Standard%20Time",
         "America/New_York"},
    };
    for (const auto& [address, zone] : cases) {
        EXPECT_EQ(tidewell::sample::widget_page_zone(address), zone) << address;
    }
}

// (release title, day, minutes since midnight) of timed events.
using Moment = std::tuple<std::string_view, sys_days, long long>;

TEST(WidgetPageZone, EventsMoveWithTheirInstantIntoTheZoneAndItsDays) {
    const year_month_day today = ymd(2026, 1, 20);
    const DaySpan span{ymd(2026, 1, 6), ymd(2026, 1, 8)};

    // In the sample zone nothing moves.
    const auto same = tidewell::sample::events_in_zone(span, today, "America/New_York");
    const auto published = tidewell::sample::sample_events(span, today);
    // This check is fatal because the loop below indexes both lists with the same counter.
    ASSERT_EQ(same.size(), published.size());
    for (std::size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i].event.release, published[i].release);
        EXPECT_EQ(same[i].event.day, published[i].day);
        EXPECT_EQ(same[i].time_of_day, published[i].release->time_of_day);
    }

    // Perth is 13 hours ahead of New York in January: events of the evening before the span
    // come in, those of the span's last evening leave.
    std::set<Moment> expected;
    // The source days reach one day beyond the span on each side, and the shifted day decides what
    // counts. An event on 5 January at 19:00 becomes 6 January 08:00 and comes in; one on 8
    // January at 11:00 becomes 9 January 00:00 and drops out.
    for (const auto& event :
         tidewell::sample::sample_events({ymd(2026, 1, 5), ymd(2026, 1, 9)}, today)) {
        if (event.release->time_kind != tidewell::sample::TimeKind::at_time) {
            continue;
        }
        const auto perth = local_days{event.day} + event.release->time_of_day + hours{13};
        const auto perth_day = floor<days>(perth);
        if (perth_day >= local_days{span.first} && perth_day <= local_days{span.last}) {
            // Going through time_since_epoch() only relabels the local day as a sys_days with the
            // same date; no zone conversion takes place.
            expected.emplace(event.release->title, sys_days{perth_day.time_since_epoch()},
                             duration_cast<minutes>(perth - perth_day).count());
        }
    }
    std::set<Moment> seen;
    // Starts below every key the loop can build for these dates: the day is 1970-01-01, and -2 is
    // less than the -1 used for all-day events.
    std::pair<sys_days, long long> previous{sys_days{}, -2};
    for (const auto& [event, time_of_day] :
         tidewell::sample::events_in_zone(span, today, "Australia/Perth")) {
        const bool timed = event.release->time_kind == tidewell::sample::TimeKind::at_time;
        // All-day events get -1, which places them before a timed event at midnight (0) on the
        // same day.
        const std::pair<sys_days, long long> key{
            sys_days{event.day}, event.release->time_kind == tidewell::sample::TimeKind::all_day
                                     ? -1
                                     : time_of_day.count()};
        EXPECT_LE(previous, key) << "listed out of order: " << event.release->title;
        previous = key;
        // Only timed events are collected, since `expected` holds no others; the order check above
        // covers the rest as well.
        if (timed) {
            seen.emplace(event.release->title, sys_days{event.day}, time_of_day.count());
        }
    }
    // Two empty sets would compare equal, so this keeps the comparison below from passing without
    // any event.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(seen, expected);
}

TEST(WidgetPage, WritesTheTimesOfTheZoneItIsAskedFor) {
    const auto events =
        tidewell::sample::sample_events({ymd(2026, 1, 5), ymd(2026, 1, 9)}, ymd(2026, 1, 5));
    // London is five hours ahead of New York in January. An event before 19:00 stays on the same
    // day there, as 18:59 becomes 23:59, so a page for that single day still lists it.
    const auto timed = std::find_if(events.begin(), events.end(), [](const auto& event) {
        return event.release->time_kind == tidewell::sample::TimeKind::at_time &&
               event.release->time_of_day < hours{19};
    });
    ASSERT_NE(timed, events.end());
    const DaySpan day{timed->day, timed->day};
    const std::string london =
        tidewell::sample::widget_page(day, day.first, false, "Europe/London");
    // Without a zone argument the page is expected to show the release's own time, unshifted.
    const std::string new_york = tidewell::sample::widget_page(day, day.first, false);
    const auto cell = [](minutes time) {
        return "<td class=\"fxst-td-time\">" + tidewell::sample::twenty_four_hour_time(time) +
               "</td>";
    };
    EXPECT_NE(new_york.find(cell(timed->release->time_of_day)), std::string::npos);
    // The same release has to appear five hours later here; one at 08:30 in New York would read
    // 13:30.
    EXPECT_NE(london.find(cell(timed->release->time_of_day + hours{5})), std::string::npos);
}

} // namespace
