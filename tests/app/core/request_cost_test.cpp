// How many scraping-service requests a fetch sends, counted before it starts.
#include "app/core/fetch/request_cost.hpp"
#include "base/clock.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using std::chrono::year;

TEST(ServiceRequests, OnePerMonthOnlyForTheCalendarSitesSpecificDatesPlusTheWidgetsForBoth) {
    // Open dates are filled in from the clock, so it is pinned; otherwise the expected counts
    // would change with the month in which the tests run.
    const base::clock::ScopedFixedTime pinned{year{2026} / 3 / 10};
    struct Case {
        const char* source;
        const char* timeframe;
        std::optional<CalendarDate> start;
        std::optional<CalendarDate> end;
        std::size_t requests;
    };
    // The count is of calendar months touched, not of days: 31 January to 1 March touches three,
    // and 1900 to 2026 is 127 years of 12 months, 1524. An open start means the current month, so
    // March to December gives 10, while an open end adds no months after the start. Dates matter
    // only for "specific", and reversed ones cost nothing, even for both sources. Case and outer
    // spaces in the source name are ignored.
    const Case cases[] = {
        {"Forex Factory", "specific", year{2026} / 1 / 31, year{2026} / 3 / 1, 3},
        {"Forex Factory", "specific", year{1900} / 1 / 1, year{2026} / 12 / 31, 1524},
        {" forex FACTORY ", "specific", year{2025} / 3 / 31, year{2026} / 3 / 1, 13},
        {"orrery", "specific", year{2024} / 2 / 1, year{2026} / 1 / 31, 24},
        {"Forex Factory", "specific", year{2026} / 3 / 10, year{2026} / 3 / 10, 1},
        {"Forex Factory", "specific", std::nullopt, year{2026} / 12 / 1, 10},
        {"Forex Factory", "specific", year{2025} / 12 / 1, std::nullopt, 1},
        {"Forex Factory", "specific", std::nullopt, std::nullopt, 1},
        {"Forex Factory", "specific", year{2026} / 5 / 1, year{2026} / 4 / 1, 0},
        {"Forex Factory", "month", std::nullopt, std::nullopt, 1},
        {"Forex Factory", "week", year{1900} / 1 / 1, year{2026} / 1 / 1, 1},
        {"FX Street", "specific", year{1900} / 1 / 1, year{2026} / 12 / 31, 1},
        {"quillon", "specific", year{2020} / 1 / 1, year{2026} / 1 / 1, 1},
        {"Both", "specific", year{2026} / 1 / 31, year{2026} / 3 / 1, 4},
        {" both ", "specific", year{2025} / 3 / 31, year{2026} / 3 / 1, 14},
        {"Both", "specific", year{2026} / 5 / 1, year{2026} / 4 / 1, 0},
        {"Both", "today", std::nullopt, std::nullopt, 2},
        {"Both", "month", std::nullopt, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.timeframe);
        EXPECT_EQ(service_requests(c.source, c.timeframe, c.start, c.end), c.requests);
    }
}

TEST(ServiceRequests, InAChosenZoneTheSiteCostsTheMonthsThatCoverItsDays) {
    // Mid-month: today in Berlin or Tokyo is 10 or 11 March, whatever zone this machine is in.
    const base::clock::ScopedFixedTime pinned{year{2026} / 3 / 10};
    struct Case {
        const char* source;
        const char* timeframe;
        std::optional<CalendarDate> start;
        std::optional<CalendarDate> end;
        const char* zone;
        std::size_t requests;
    };
    // Days in another zone straddle the site's own days, so a range touching a month's edge needs
    // the neighbouring month too. All of March takes February to April, 3 requests, and 1 to 2
    // March takes 2, while 10 to 20 March stays inside one month. From 31 January to 1 March the
    // extra days fall in months already counted. The widget costs one request in any of these
    // zones, so both sources for a month cost 3 + 1 = 4.
    const Case cases[] = {
        {"Forex Factory", "today", std::nullopt, std::nullopt, "Europe/Berlin", 1},
        {"Forex Factory", "week", std::nullopt, std::nullopt, "Asia/Tokyo", 1},
        // The days around the month's edges lie in the months before and after.
        {"Forex Factory", "month", std::nullopt, std::nullopt, "Europe/Berlin", 3},
        {"Forex Factory", "specific", year{2026} / 3 / 10, year{2026} / 3 / 20, "Asia/Tokyo", 1},
        {"Forex Factory", "specific", year{2026} / 3 / 1, year{2026} / 3 / 2, "Europe/Berlin", 2},
        {"Forex Factory", "specific", year{2026} / 1 / 31, year{2026} / 3 / 1, "Asia/Tokyo", 3},
        {"Forex Factory", "specific", year{2026} / 5 / 1, year{2026} / 4 / 1, "Asia/Tokyo", 0},
        {"Both", "today", std::nullopt, std::nullopt, "Asia/Tokyo", 2},
        {"Both", "month", std::nullopt, std::nullopt, "Asia/Tokyo", 4},
        {"FX Street", "month", std::nullopt, std::nullopt, "Asia/Tokyo", 1},
        // A zone nobody knows leaves the calendars their own days.
        {"Forex Factory", "month", std::nullopt, std::nullopt, "Mars/Olympus", 1},
    };
    for (const Case& c : cases) {
        // The zone is part of the trace because several cases differ in nothing else.
        SCOPED_TRACE(std::string(c.source) + " " + c.timeframe + " " + c.zone);
        EXPECT_EQ(service_requests(c.source, c.timeframe, c.start, c.end, c.zone), c.requests);
    }
}

} // namespace
} // namespace tidewell
