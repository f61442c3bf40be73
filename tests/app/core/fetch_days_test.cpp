// Which days a fetch asks each calendar for, and which rows it keeps, when the calendars and the
// reader count days in different zones.
#include "app/core/zones/day_window.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/fetch/request_cost.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "base/clock.hpp"
#include "quillon/quillon.hpp"
#include "sample_pages/page_zone.hpp"
#include "sample_pages/sample_events.hpp"
#include "scraper_substitute/substitute_server.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewell {
namespace {

using namespace std::chrono;

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, month{m}, day{d}};
}

// Counts from midnight UTC, so expected instants need no zone rules: utc(ymd(2026, 12, 16), 23) is
// 23:00 UTC on the 16th, which is midnight in Berlin at the start of the 17th.
sys_seconds utc(CalendarDate date, int hour, int minute = 0) {
    return sys_days{date} + hours{hour} + minutes{minute};
}

// Each case is checked in both directions. The round trip needs an exclusive end: Berlin's 17
// December ends at 23:00 UTC, which is already 00:00 on the 18th there, yet days_of must answer
// just the 17th.
TEST(DayWindow, DaysOfAZoneAreItsOwnMidnightToMidnight) {
    struct Case {
        DayWindow days;
        const char* zone;
        InstantWindow instants;
    };
    // Berlin is at UTC+1 in December, so its day starts at 23:00 UTC the evening before. Tokyo at
    // UTC+9 starts at 15:00 the day before, and New York at UTC-5 starts at 05:00 the same day.
    const Case cases[] = {
        {{ymd(2026, 12, 17), ymd(2026, 12, 17)},
         "Europe/Berlin",
         {utc(ymd(2026, 12, 16), 23), utc(ymd(2026, 12, 17), 23)}},
        {{ymd(2026, 12, 17), ymd(2026, 12, 17)},
         "Asia/Tokyo",
         {utc(ymd(2026, 12, 16), 15), utc(ymd(2026, 12, 17), 15)}},
        {{ymd(2026, 12, 13), ymd(2026, 12, 19)},
         "America/New_York",
         {utc(ymd(2026, 12, 13), 5), utc(ymd(2026, 12, 20), 5)}},
        // The day clocks go forward has 23 hours; Sydney's day of going back has 25.
        {{ymd(2026, 3, 29), ymd(2026, 3, 29)},
         "Europe/Berlin",
         {utc(ymd(2026, 3, 28), 23), utc(ymd(2026, 3, 29), 22)}},
        {{ymd(2026, 4, 5), ymd(2026, 4, 5)},
         "Australia/Sydney",
         {utc(ymd(2026, 4, 4), 13), utc(ymd(2026, 4, 5), 14)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(instants_of(c.days, c.zone), c.instants);
        EXPECT_EQ(days_of(c.instants, c.zone), c.days);
    }
    // An unknown zone name gives an empty result instead of an exception, so callers have to test
    // it before they dereference.
    EXPECT_EQ(instants_of({ymd(2026, 1, 1), ymd(2026, 1, 1)}, "Mars/Olympus"), std::nullopt);
}

TEST(DayWindow, OneZonesDaysTouchTheNeighbouringDaysOfAnother) {
    const DayWindow berlin_day{ymd(2026, 12, 17), ymd(2026, 12, 17)};
    const InstantWindow instants = *instants_of(berlin_day, "Europe/Berlin");
    // Berlin's day runs from 18:00 to 18:00 in New York and so reaches back into the 16th. In
    // Tokyo it runs from 08:00 to 08:00 and reaches on into the 18th.
    EXPECT_EQ(days_of(instants, "America/New_York"),
              (DayWindow{ymd(2026, 12, 16), ymd(2026, 12, 17)}));
    EXPECT_EQ(days_of(instants, "Asia/Tokyo"), (DayWindow{ymd(2026, 12, 17), ymd(2026, 12, 18)}));
    EXPECT_EQ(days_of(instants, "UTC"), (DayWindow{ymd(2026, 12, 16), ymd(2026, 12, 17)}));
    // Whatever zone a calendar writes in, from UTC-12 to UTC+14.
    EXPECT_EQ(days_in_any_zone(instants), (DayWindow{ymd(2026, 12, 16), ymd(2026, 12, 18)}));
    // The sign in Etc names is reversed: Etc/GMT+12 means UTC-12. Kiritimati at UTC+14 is the
    // other extreme, and Kathmandu adds an offset that isn't a whole hour, UTC+5:45.
    for (const char* zone : {"Etc/GMT+12", "Pacific/Kiritimati", "Asia/Kathmandu"}) {
        const DayWindow there = *days_of(instants, zone);
        EXPECT_TRUE(days_in_any_zone(instants).contains(there.first)) << zone;
        EXPECT_TRUE(days_in_any_zone(instants).contains(there.last)) << zone;
    }
    // A New York day can mean these instants in any zone a calendar is written in.
    const InstantWindow anywhere = instants_in_any_zone({ymd(2026, 12, 17), ymd(2026, 12, 17)});
    // 17 December begins first at UTC+14, when it is 10:00 UTC on the 16th, and ends last at
    // UTC-12, when it is 12:00 UTC on the 18th: 50 hours for one date.
    EXPECT_EQ(anywhere, (InstantWindow{utc(ymd(2026, 12, 16), 10), utc(ymd(2026, 12, 18), 12)}));
    EXPECT_EQ(days_of(anywhere, "Asia/Tokyo"), (DayWindow{ymd(2026, 12, 16), ymd(2026, 12, 18)}));
}

// Sets the parsed date and its ISO text from one argument so that the two can't disagree. An empty
// zone stands for a row whose zone isn't stated.
EventRow row(const char* name, CalendarDate date, const char* time, const char* zone,
             bool untimed = false) {
    EventRow made;
    made.event = name;
    made._date = date;
    made.date = iso_text(date);
    made.time = time;
    made.time_zone = zone;
    made.untimed = untimed;
    return made;
}

TEST(DayWindow, RowsAreKeptByTheirReleaseOrWithoutOneByTheirDate) {
    // The window is 23:00 UTC on the 16th up to, but not including, 23:00 UTC on the 17th. New
    // York's 5:59pm on the 16th is 22:59 UTC, a minute early; 6:00pm on the 17th is the excluded
    // end, and so is Tokyo's 08:00 on the 18th. Read as a time, the 00:00:00 of Untimed Of would
    // be 15:00 UTC on the 16th, outside, and that of Untimed After would be inside. Both are
    // judged by their date instead.
    const std::vector<EventRow> rows = {
        row("Evening Before", ymd(2026, 12, 16), "11:45pm", "America/New_York"),
        row("Afternoon Before", ymd(2026, 12, 16), "5:59pm", "America/New_York"),
        row("Evening Of", ymd(2026, 12, 17), "6:00pm", "America/New_York"),
        row("Holiday Before", ymd(2026, 12, 16), "All Day", "America/New_York"),
        row("Holiday Of", ymd(2026, 12, 17), "Tentative", "America/New_York"),
        row("Untimed Of", ymd(2026, 12, 17), "00:00:00", "Asia/Tokyo", true),
        row("Untimed After", ymd(2026, 12, 18), "00:00:00", "Asia/Tokyo", true),
        row("Tokyo Morning After", ymd(2026, 12, 18), "07:59:00", "Asia/Tokyo"),
        row("Tokyo Morning Late", ymd(2026, 12, 18), "08:00:00", "Asia/Tokyo"),
        row("Zone Unstated", ymd(2026, 12, 17), "3:00am", ""),
        row("Zone Unstated Before", ymd(2026, 12, 16), "11:00pm", ""),
    };
    std::vector<std::string> kept;
    for (const EventRow& one :
         rows_within(rows, {ymd(2026, 12, 17), ymd(2026, 12, 17)}, "Europe/Berlin")) {
        kept.push_back(one.event);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"Evening Before", "Holiday Of", "Untimed Of",
                                              "Tokyo Morning After", "Zone Unstated"}));
}

// The sample calendars served for a pinned day; fetches read the same pinned clock.
class FetchAgainstSamples : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The pinned local moments below are UTC instants.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    static substitute::SubstituteConfig config(CalendarDate today) {
        substitute::SubstituteConfig settings;
        settings.api_key = "k";
        settings.today = today;
        return settings;
    }

    // Has to run before context(), which reads the server's address. Port 0 lets the system pick a
    // free port.
    void serve(CalendarDate today) {
        server = std::make_unique<substitute::SubstituteServer>(config(today));
        server->bind(0);
        server->start();
    }

    // Leaves days_zone unset, so days are the calendars' own unless a test sets it. The widget
    // client isn't owned and has to outlive the fetch.
    FetchContext context(quillon::Quillon* widget = nullptr) const {
        FetchContext made;
        made.api_key = "k";
        made.endpoints.scraper = server->base_url();
        made.endpoints.calendar_site = substitute::SubstituteConfig{}.calendar_base;
        made.endpoints.calendar_widget = substitute::SubstituteConfig{}.widget_base;
        made.quillon_client = widget;
        return made;
    }

    std::unique_ptr<substitute::SubstituteServer> server;
};

// "2026-12-17 Nonfarm Payrolls USD" for each row, sorted.
std::vector<std::string> listed(const std::vector<EventRow>& rows) {
    std::vector<std::string> out;
    for (const EventRow& one : rows) {
        out.push_back(one.date + " " + one.event + " " + one.currency);
    }
    // Sorting makes comparisons independent of order, while duplicates stay in the list, so a
    // release listed twice still fails a test.
    std::ranges::sort(out);
    return out;
}

// The sample releases the calendar site lists on `days` of `zone`, as listed() writes rows.
std::vector<std::string> site_releases(sample::DaySpan days, CalendarDate today,
                                       std::string_view zone) {
    std::vector<std::string> out;
    for (const auto& zoned : sample::events_in_zone(days, today, zone)) {
        out.push_back(iso_text(zoned.event.day) + " " + std::string(zoned.event.release->title) +
                      " " + std::string(zoned.event.release->currency));
    }
    std::ranges::sort(out);
    return out;
}

TEST_F(FetchAgainstSamples, BothHoldTheSitesWindowOnceWhateverZoneTheWidgetWritesIn) {
    // A Thursday: the site's week runs from Sunday the 13th to Saturday the 19th.
    const CalendarDate today = ymd(2026, 12, 17);
    const base::clock::ScopedFixedTime pinned(local_days{today} + hours{15});
    serve(today);
    struct Case {
        const char* timeframe;
        sample::DaySpan days;
    };
    const Case cases[] = {{"today", {today, today}},
                          {"week", {ymd(2026, 12, 13), ymd(2026, 12, 19)}}};
    // In December these zones stand at UTC+9, UTC+0 and UTC+11, all ahead of New York, so for part
    // of each day the widget's date differs from the site's.
    for (const char* widget_zone :
         {"Tokyo Standard Time", "GMT Standard Time", "AUS Eastern Standard Time"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(widget_zone) + " " + c.timeframe);
            quillon::Quillon widget("k", std::string(quillon::DEFAULT_TIMEZONE),
                                    context().endpoints);
            // Replaces the default zone given at construction. The fetch gets this client by
            // pointer and so asks the widget in the new zone.
            widget.timezone(widget_zone);
            FetchContext fetch = context(&widget);
            BothSources sides;
            fetch.both = &sides;
            const std::size_t before = server->request_count();
            const auto rows = fetch_events("Both", c.timeframe, {}, {}, fetch);
            EXPECT_EQ(server->request_count() - before,
                      service_requests("Both", c.timeframe, {}, {}));
            // One row per release of the site's days, none only the widget's.
            EXPECT_EQ(listed(rows), site_releases(c.days, today, "America/New_York"));
            for (const EventRow& one : rows) {
                EXPECT_TRUE(one.sources == RowSources::site || one.sources == RowSources::both)
                    << one.event;
            }
            // The widget's own rows hold the same instants: each pairs with a site row.
            ASSERT_FALSE(sides.widget_rows.empty());
            // A widget row that found no partner would raise the left count alone, so equal counts
            // mean that each was paired. The check above keeps 0 == 0 from passing.
            EXPECT_EQ(listed(rows_as_shown(sides.widget_rows,
                                           {ShowTimesIn::Kind::zone, "America/New_York"}))
                          .size(),
                      static_cast<std::size_t>(std::ranges::count_if(
                          rows, [](const EventRow& r) { return r.sources == RowSources::both; })));
        }
    }
}

TEST_F(FetchAgainstSamples, TimeFramesMeanDaysOfTheZoneTimesAreShownIn) {
    // 05:32 in Berlin and 13:32 in Tokyo on Thursday 17 December; still the 16th in New York.
    const CalendarDate today = ymd(2026, 12, 17);
    const base::clock::ScopedFixedTime pinned(local_days{today} + hours{4} + minutes{32});
    // 04:32 UTC is 23:32 on the 16th in New York, so the calendars are served for the 16th while
    // the cases' readers are already on the 17th.
    serve(ymd(2026, 12, 16));
    struct Case {
        const char* zone;
        const char* timeframe;
        std::optional<CalendarDate> start;
        std::optional<CalendarDate> end;
        sample::DaySpan days; // of the zone
    };
    // A zone's days can need a site page of another month: 1 December starts in Berlin when it is
    // 18:00 on 30 November in New York, so that case reaches into November's page.
    const Case cases[] = {
        {"Europe/Berlin", "today", {}, {}, {today, today}},
        {"Europe/Berlin", "week", {}, {}, {ymd(2026, 12, 13), ymd(2026, 12, 19)}},
        {"Europe/Berlin",
         "specific",
         ymd(2026, 12, 16),
         ymd(2026, 12, 16),
         {ymd(2026, 12, 16), ymd(2026, 12, 16)}},
        {"Europe/Berlin",
         "specific",
         ymd(2026, 12, 1),
         ymd(2026, 12, 2),
         {ymd(2026, 12, 1), ymd(2026, 12, 2)}},
        {"Asia/Tokyo", "today", {}, {}, {today, today}},
        {"Asia/Tokyo", "week", {}, {}, {ymd(2026, 12, 13), ymd(2026, 12, 19)}},
        {"Asia/Tokyo", "month", {}, {}, {ymd(2026, 12, 1), ymd(2026, 12, 31)}},
        {"Asia/Tokyo",
         "specific",
         ymd(2026, 12, 31),
         ymd(2027, 1, 1),
         {ymd(2026, 12, 31), ymd(2027, 1, 1)}},
    };
    for (const Case& c : cases) {
        for (const char* source : {"Forex Factory", "Both"}) {
            SCOPED_TRACE(std::string(c.zone) + " " + c.timeframe + " " + source);
            FetchContext fetch = context();
            // Makes the time frame mean days of this zone. The cost check below is given the same
            // zone, since the shift can add pages.
            fetch.days_zone = c.zone;
            const std::size_t before = server->request_count();
            const auto rows = fetch_events(source, c.timeframe, c.start, c.end, fetch);
            EXPECT_EQ(server->request_count() - before,
                      service_requests(source, c.timeframe, c.start, c.end, c.zone));
            // Rows come back in the zone their calendar wrote them in, so they are converted
            // before their dates are compared with the reader's days.
            const auto shown = rows_as_shown(rows, {ShowTimesIn::Kind::zone, c.zone});
            EXPECT_EQ(listed(shown), site_releases(c.days, ymd(2026, 12, 16), c.zone));
        }
        SCOPED_TRACE(std::string(c.zone) + " " + c.timeframe + " FX Street");
        FetchContext fetch = context();
        fetch.days_zone = c.zone;
        const auto rows = fetch_events("FX Street", c.timeframe, c.start, c.end, fetch);
        ASSERT_FALSE(rows.empty());
        for (const EventRow& one : rows_as_shown(rows, {ShowTimesIn::Kind::zone, c.zone})) {
            ASSERT_TRUE(one._date);
            EXPECT_TRUE((DayWindow{c.days.first, c.days.last}.contains(*one._date)))
                << one.date << " " << one.time << " " << one.event;
        }
        // Every widget release of those days is there.
        const auto majors = quillon::Quillon("k").currency_list();
        std::size_t expected = 0;
        for (const auto& zoned : sample::events_in_zone(c.days, ymd(2026, 12, 16), c.zone)) {
            // Adds 1 for a currency on the client's default list, otherwise 0. The loop above
            // rejects rows outside the days, and the equal count then catches a missing or an
            // extra row.
            expected += std::ranges::find(majors, zoned.event.release->currency) != majors.end();
        }
        EXPECT_EQ(rows.size(), expected);
    }
}

// With days_zone unset, 16 December means the site's New York day, although the pinned clock, at
// 04:32 UTC, already reads the 17th.
TEST_F(FetchAgainstSamples, AsPublishedTheSitesOwnDaysAreAsked) {
    const CalendarDate today = ymd(2026, 12, 17);
    const base::clock::ScopedFixedTime pinned(local_days{today} + hours{4} + minutes{32});
    serve(today);
    const auto rows =
        fetch_events("Forex Factory", "specific", ymd(2026, 12, 16), ymd(2026, 12, 16), context());
    EXPECT_EQ(listed(rows),
              site_releases({ymd(2026, 12, 16), ymd(2026, 12, 16)}, today, "America/New_York"));
}

} // namespace
} // namespace tidewell
