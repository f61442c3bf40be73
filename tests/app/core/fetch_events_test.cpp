/*
 * Runs fetch_events against a local test service and checks its requests, rows and failures. A
 * test registers canned pages by address on a Service, fetches through fetch() or fetch_both(),
 * then compares the rows and the addresses the service saw. Page headings carry no year, so tests
 * whose dates depend on today pin the clock for as long as the fetch runs. typed_failure_of()
 * turns a thrown failure into a value that can be compared like a result. The parallel tests steer
 * timing with delays, gates and holds instead of leaving it to chance.
 */
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "base/clock.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"
#include "support/scraping_service.hpp"
#include "support/site_markup.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tidewell {
namespace {

using std::chrono::year;
using test::CannedAnswer;

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Page addresses are only ever named to the stand-in service, never fetched.
const std::string site_base = test::SITE_BASE;
const std::string widget_base = test::WIDGET_BASE;

using test::site_markup;
using test::SiteEvent;

// One row of the widget's table. The heading has no year, as in "Monday, Jan 05", and the time is
// text on a 24-hour clock.
struct WidgetEvent {
    std::string heading; // "" when the row shares the heading above
    std::string time;
    std::string currency;
    std::string name;
};

// The values are fixed at 1%, 2% and 3% and the country at a title of "Country" over the text XX,
// so tests can tell which part of the page a field came from. Texts go in unescaped and must not
// hold markup.
std::string widget_markup(const std::vector<WidgetEvent>& events) {
    std::string rows;
    for (const auto& e : events) {
        // No date row is written for an empty heading, so the event falls under the last one. A
        // first event without a heading has no date at all, which the range test uses.
        if (!e.heading.empty()) {
            rows += "<tr class=\"fxst-dateRow\"><td class=\"fxst-td-date\" colspan=\"7\">" +
                    e.heading + "</td></tr>\n";
        }
        rows += "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-time\">" + e.time +
                "</td><td class=\"fxst-td-country\"><b class=\"fxst-flag\" title=\"Country\">"
                "XX</b></td><td class=\"fxst-td-currency\">" +
                e.currency +
                "</td><td class=\"fxst-td-event\"><a class=\"fxst-eventurl\" href=\"/e\">" +
                e.name +
                "</a></td><td class=\"fxst-td-act\">1%</td><td "
                "class=\"fxst-td-cons\">2%</td><td class=\"fxst-td-prev\">3%</td></tr>\n";
    }
    return "<div><table class=\"fxst-table\"><tbody>\n" + rows + "</tbody></table></div>";
}

// The shared stand-in with this file's pages and fetch context.
struct Service : test::ScrapingService {
    // The calendar-site page for `query` ("month=dec.2026") lists `events`.
    void site_page(const std::string& query, const std::vector<SiteEvent>& events) {
        answer(site_base + "/calendar?" + query, test::site_page_answer(site_markup(events)));
    }
    void widget_page(const std::vector<WidgetEvent>& events) {
        set_widget_page(widget_markup(events));
    }
    // Points the clients at this service, which has to outlive any fetch made with the result.
    FetchContext context(std::string key = "key-123") const {
        FetchContext context;
        context.api_key = std::move(key);
        context.endpoints = endpoints();
        return context;
    }
};

// What one fetch asks for. Empty dates mean that none were given, and the key is passed on
// untrimmed so that tests can send blank ones.
struct Call {
    std::string source;
    std::string timeframe;
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;
    std::string key;
};

std::vector<EventRow> fetch(const Service& service, const Call& call,
                            orrery::ForexFactory* orrery_client = nullptr,
                            quillon::Quillon* quillon_client = nullptr) {
    // The clients are not owned. Left null, the fetch has just the key and the endpoints to work
    // from; when one is given, its own settings, such as the widget's zone, apply.
    FetchContext context = service.context(call.key);
    context.orrery_client = orrery_client;
    context.quillon_client = quillon_client;
    return fetch_events(call.source, call.timeframe, call.start, call.end, context);
}

// The fetch's failure; a message saying there was none when it succeeded.
FetchFailure typed_failure_of(const Service& service, const Call& call) {
    // Catches FetchError alone, so a different exception ends the test instead of being taken for
    // an expected failure.
    try {
        fetch(service, call);
    } catch (const FetchError& error) {
        EXPECT_EQ(error.what(), error.failure().message);
        return error.failure();
    }
    // Reached when nothing was thrown. The odd message matches no expected one, so the caller's
    // comparison fails and prints it.
    return {FailureKind::unexpected, "<no failure>", std::nullopt};
}

std::string failure_of(const Service& service, const Call& call) {
    return typed_failure_of(service, call).message;
}

std::vector<std::string> dates_and_names(const std::vector<EventRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        // A row without a date gives a leading space, as in " Unreadable", which the expected
        // lists rely on.
        out.push_back(row.date + " " + row.event);
    }
    return out;
}

TEST(FetchEvents, ChecksArgumentsInOrderBeforeAnyRequest) {
    Service service;
    struct Case {
        Call call;
        std::string message;
    };
    // Several cases are wrong in more than one way, so the message shows the order of the checks:
    // time frame, key, dates, source. The fourth has a blank key, reversed dates and an unknown
    // source, and the key wins. Time frames match exactly, case and spaces included, and a key of
    // just a tab and a no-break space counts as blank.
    const std::vector<Case> cases = {
        {{"Investing", "Today", {}, {}, "   "}, "Unsupported timeframe: Today"},
        {{"Forex Factory", " today", {}, {}, "k"}, "Unsupported timeframe:  today"},
        {{"Investing", "today", {}, {}, "   "},
         "An API key is required. Add it in the Settings tab."},
        {{"Investing", "specific", ymd(2026, 1, 10), ymd(2026, 1, 5), "\t\u00A0"},
         "An API key is required. Add it in the Settings tab."},
        {{"Investing", "specific", ymd(2026, 1, 10), ymd(2026, 1, 5), "k"},
         "End date must be on or after start date."},
        {{"Forex Factory", "specific", ymd(2026, 1, 10), ymd(2026, 1, 9), "k"},
         "End date must be on or after start date."},
        {{" Investing ", "today", {}, {}, "k"}, "Unknown event source:  Investing "},
        {{"FXStreet", "specific", ymd(2026, 1, 5), ymd(2026, 1, 5), "k"},
         "Unknown event source: FXStreet"},
    };
    for (const auto& c : cases) {
        const FetchFailure failure = typed_failure_of(service, c.call);
        EXPECT_EQ(failure.message, c.message) << c.call.source << " / " << c.call.timeframe;
        EXPECT_EQ(failure.kind, FailureKind::invalid_request) << c.message;
        EXPECT_EQ(failure.status, std::nullopt) << c.message;
    }
    // One service took all the cases, so zero here means that no bad argument got as far as a
    // request.
    EXPECT_EQ(service.request_count(), 0u);
}

TEST(FetchEvents, SourceKeysChooseTheClient) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    Service service;
    service.site_page("day=today", {{"Wed Mar 4", "8:30am", "USD", "Site Event", "", "", ""}});
    service.widget_page({{"Wednesday, Mar 04", "14:30", "USD", "Widget Event"}});
    struct Case {
        std::string source;
        std::string event;
    };
    // A source can be named by calendar or by client, and neither spaces around it nor letter case
    // matter, unlike the time frame in the test above.
    const std::vector<Case> cases = {
        {"Forex Factory", "Site Event"},   {"orrery", "Site Event"},
        {"  FX Street\t", "Widget Event"}, {"FX STREET", "Widget Event"},
        {"Quillon", "Widget Event"},
    };
    for (const auto& c : cases) {
        const auto rows = fetch(service, {c.source, "today", {}, {}, "k"});
        ASSERT_EQ(rows.size(), 1u) << c.source;
        EXPECT_EQ(rows[0].event, c.event) << c.source;
        EXPECT_EQ(rows[0].date, "2026-03-04") << c.source;
    }
}

TEST(FetchEvents, KeyIsTrimmedAndWrittenIntoReusedClients) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    Service service;
    service.site_page("day=today", {});
    service.widget_page({});
    // Both clients start with an old key and live through both fetches, so the test sees the key
    // written into the caller's own objects, not into copies.
    orrery::ForexFactory site("old key", 0, true, service.endpoints());
    quillon::Quillon widget("old key", "Eastern%20Standard%20Time", service.endpoints());
    fetch(service, {"Forex Factory", "today", {}, {}, "  new-key\t"}, &site, &widget);
    // The no-break space is trimmed just like a tab or a blank.
    fetch(service, {"FX Street", "today", {}, {}, "\u00A0new-key"}, &site, &widget);
    EXPECT_EQ(site.api_key(), "new-key");
    EXPECT_EQ(widget.api_key(), "new-key");
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& request : seen) {
        EXPECT_EQ(request.header("Authorization"), "Bearer new-key");
    }
}

TEST(FetchEvents, SpecificWindowOnTheSiteRequestsEachMonthAndFilters) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 6, 1));
    Service service;
    // Jan 1 lies inside the window but is dropped from this page, because each day is taken from
    // its own month's page. The 10:00am row has no date text and takes Dec 15 from the row above
    // it.
    service.site_page("month=dec.2026",
                      {{"Mon Dec 14", "8:30am", "USD", "Before Window", "", "", ""},
                       {"Tue Dec 15", "9:00am", "EUR", "First Day", "1.5%", "", ""},
                       {"", "10:00am", "EUR", "First Day Later", "", "", ""},
                       {"Thu Dec 31", "All Day", "JPY", "Year End", "", "", ""},
                       {"Fri Jan 1", "All Day", "JPY", "Next Month On This Page", "", "", ""}});
    service.site_page("month=jan.2027",
                      {{"Thu Dec 31", "All Day", "JPY", "Previous Month On This Page", "", "", ""},
                       {"Sun Jan 10", "4:00pm", "GBP", "Last Day", "", "", ""},
                       {"Mon Jan 11", "4:00pm", "GBP", "After Window", "", "", ""}});
    const auto rows =
        fetch(service, {"Forex Factory", "specific", ymd(2026, 12, 15), ymd(2027, 1, 10), "k"});
    auto urls = service.requested_pages(); // months are requested side by side, in any order
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls, (std::vector<std::string>{site_base + "/calendar?month=dec.2026",
                                              site_base + "/calendar?month=jan.2027"}));
    // Rows come in month order, whatever order the answers arrived in, and the window includes
    // both end days: Dec 15 and Jan 10 stay, Dec 14 and Jan 11 go.
    EXPECT_EQ(dates_and_names(rows),
              (std::vector<std::string>{"2026-12-15 First Day", "2026-12-15 First Day Later",
                                        "2026-12-31 Year End", "2027-01-10 Last Day"}));
    ASSERT_FALSE(rows.empty());
    // The site's value loses its percent sign here: "1.5%" on the page becomes "1.5".
    EXPECT_EQ(rows[0].actual, "1.5");
    EXPECT_EQ(rows[0]._date, ymd(2026, 12, 15));
}

TEST(FetchEvents, RowsOutsideTheRequestedMonthOfAPageAreDropped) {
    // A month page also lists days of the neighbouring months; each day is kept only from
    // its own month's page, so a window over both months has no duplicates.
    Service service;
    // Both pages list both days, four rows in all, and two survive. The clock isn't pinned because
    // the month in the address already names the year.
    service.site_page("month=jan.2027",
                      {{"Sun Jan 31", "1:00am", "USD", "January Page, January Day", "", "", ""},
                       {"Mon Feb 1", "1:00am", "USD", "January Page, February Day", "", "", ""}});
    service.site_page("month=feb.2027",
                      {{"Sun Jan 31", "1:00am", "USD", "February Page, January Day", "", "", ""},
                       {"Mon Feb 1", "1:00am", "USD", "February Page, February Day", "", "", ""}});
    const auto rows =
        fetch(service, {"Forex Factory", "specific", ymd(2027, 1, 20), ymd(2027, 2, 10), "k"});
    EXPECT_EQ(dates_and_names(rows),
              (std::vector<std::string>{"2027-01-31 January Page, January Day",
                                        "2027-02-01 February Page, February Day"}));
}

TEST(FetchEvents, EveryMonthTouchedCostsOneRequest) {
    Service service;
    // Registered for the bare base address, this answers for the month pages below it.
    service.answer(site_base, test::site_page_answer(site_markup({})));
    struct Case {
        CalendarDate start;
        std::optional<CalendarDate> end;
        std::vector<std::string> months;
    };
    // The months set the cost, not the number of days: 31 January to 1 March is 30 days but three
    // requests, while a whole February is one. Without an end date the window is the start day
    // alone.
    const std::vector<Case> cases = {
        {ymd(2027, 1, 31), ymd(2027, 3, 1), {"jan.2027", "feb.2027", "mar.2027"}},
        {ymd(2027, 2, 10), std::nullopt, {"feb.2027"}},
        {ymd(2027, 2, 1), ymd(2027, 2, 28), {"feb.2027"}},
        {ymd(2026, 11, 30), ymd(2027, 1, 1), {"nov.2026", "dec.2026", "jan.2027"}},
    };
    // One service is used for all cases, so this marks where the addresses of the current case
    // begin.
    std::size_t before = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(fetch(service, {"Forex Factory", "specific", c.start, c.end, "k"}).empty());
        const auto urls = service.requested_pages();
        std::vector<std::string> months;
        for (std::size_t i = before; i < urls.size(); ++i) {
            // The 6 is the length of "month=", which leaves text such as "jan.2027".
            months.push_back(urls[i].substr(urls[i].find("month=") + 6));
        }
        // Side by side, in any order; each month once.
        auto expected = c.months;
        std::sort(months.begin(), months.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(months, expected) << iso_text(c.start);
        // As many requests as page addresses, so no request went out that the list of pages
        // doesn't show.
        EXPECT_EQ(service.request_count(), urls.size());
        before = urls.size();
    }
}

TEST(FetchEvents, SpecificWithoutDatesUsesToday) {
    base::clock::ScopedFixedTime pinned(ymd(2027, 5, 20));
    Service service;
    service.site_page("month=may.2027", {{"Wed May 19", "1:00am", "USD", "Yesterday", "", "", ""},
                                         {"Thu May 20", "1:00am", "USD", "Today", "", "", ""},
                                         {"Fri May 21", "1:00am", "USD", "Tomorrow", "", "", ""}});
    // With neither date given both ends become the pinned today, so of the three days on the page
    // the 20th alone remains.
    const auto rows = fetch(service, {"Forex Factory", "specific", {}, {}, "k"});
    EXPECT_EQ(dates_and_names(rows), std::vector<std::string>{"2027-05-20 Today"});
    // A start without an end means that single day, here the day after the pinned one.
    const auto from_start =
        fetch(service, {"Forex Factory", "specific", ymd(2027, 5, 21), std::nullopt, "k"});
    EXPECT_EQ(dates_and_names(from_start), std::vector<std::string>{"2027-05-21 Tomorrow"});
}

TEST(FetchEvents, YearOfUndatedPagesIsTheNearestToToday) {
    struct Case {
        CalendarDate today;
        std::string timeframe;
        std::string query;
        std::vector<SiteEvent> events;
        std::vector<std::string> expected;
    };
    // Each heading takes the year that puts it closest to today. From 30 December 2026, Jan 2 is 3
    // days off in 2027 and 362 in 2026. From 2 August 2024, Feb 1 is 183 days away in both 2024
    // and 2025, and the earlier year wins; Feb 2 is 182 against 184, and Jan 31 is 184 against
    // 182. Feb 29 exists in neither 2026 nor a year beside it, so that row stays, with an empty
    // date.
    const std::vector<Case> cases = {
        {ymd(2026, 12, 30),
         "week",
         "week=this",
         {{"Mon Dec 28", "8:30am", "USD", "Monday", "", "", ""},
          {"Sat Jan 2", "8:30am", "USD", "Saturday", "", "", ""},
          {"Sun Feb 29", "8:30am", "USD", "No Leap Day Near", "", "", ""},
          {"Soon", "8:30am", "USD", "Unreadable", "", "", ""}},
         {"2026-12-28 Monday", "2027-01-02 Saturday", " No Leap Day Near", " Unreadable"}},
        {ymd(2027, 1, 2),
         "week",
         "week=this",
         {{"Wed Dec 30", "8:30am", "USD", "Last Year", "", "", ""},
          {"Sat Jan 2", "8:30am", "USD", "This Year", "", "", ""}},
         {"2026-12-30 Last Year", "2027-01-02 This Year"}},
        {ymd(2024, 8, 2),
         "month",
         "month=this",
         {{"Thu Feb 1", "8:30am", "USD", "Tie Goes Earlier", "", "", ""},
          {"Fri Feb 2", "8:30am", "USD", "Nearer In This Year", "", "", ""},
          {"Fri Jan 31", "8:30am", "USD", "Nearer In Next Year", "", "", ""}},
         {"2024-02-01 Tie Goes Earlier", "2024-02-02 Nearer In This Year",
          "2025-01-31 Nearer In Next Year"}},
        {ymd(2028, 3, 1),
         "today",
         "day=today",
         {{"Tue Feb 29", "8:30am", "USD", "Leap Day", "", "", ""}},
         {"2028-02-29 Leap Day"}},
    };
    for (const auto& c : cases) {
        base::clock::ScopedFixedTime pinned(c.today);
        Service service;
        service.site_page(c.query, c.events);
        const auto rows = fetch(service, {"Forex Factory", c.timeframe, {}, {}, "k"});
        EXPECT_EQ(dates_and_names(rows), c.expected) << iso_text(c.today);
        EXPECT_EQ(service.requested_pages(),
                  std::vector<std::string>{site_base + "/calendar?" + c.query});
        for (const auto& row : rows) {
            // The parsed date and its text are set together or left empty together.
            EXPECT_EQ(row._date.has_value(), !row.date.empty());
        }
    }
}

TEST(FetchEvents, WidgetRangeIsOneCallAndIsFiltered) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 1, 3));
    Service service;
    // Six rows, of which two survive. The first has no heading above it and so no date. The XAU
    // row falls on the 10th, inside the window, but is dropped for its currency.
    service.widget_page({{"", "09:00", "USD", "Before Any Heading"},
                         {"Sunday, Jan 04", "23:00", "USD", "Day Before"},
                         {"Monday, Jan 05", "00:00", "EUR", "First Day"},
                         {"Saturday, Jan 10", "23:59", "GBP", "Last Day"},
                         {"", "10:00", "XAU", "Not A Listed Currency"},
                         {"Sunday, Jan 11", "08:00", "USD", "Day After"}});
    const auto rows =
        fetch(service, {"FX Street", "specific", ymd(2026, 1, 5), ymd(2026, 1, 10), "k"});
    EXPECT_EQ(dates_and_names(rows),
              (std::vector<std::string>{"2026-01-05 First Day", "2026-01-10 Last Day"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].time, "23:59:00");
    // Taken from the flag's title, not from the text XX.
    EXPECT_EQ(rows[1].country, "Country");
    const auto urls = service.requested_pages();
    ASSERT_EQ(urls.size(), 1u);
    // The range goes out as eight-digit dates with both end days included.
    EXPECT_TRUE(urls[0].starts_with(widget_base + "/EventDateWidget/GetMini?culture=en-US&view="
                                                  "range&start=20260105&end=20260110&"))
        << urls[0];
}

TEST(FetchEvents, WidgetRowsTakeTheYearThatPlacesThemInWhatWasAsked) {
    struct Case {
        std::string what;
        CalendarDate today;
        std::string timeframe;
        std::optional<CalendarDate> start;
        std::optional<CalendarDate> end;
        std::vector<WidgetEvent> events;
        std::vector<std::string> expected;
    };
    // For a range the window settles the year: 29 February asked for in 2024 stays in 2024 though
    // today is in 2026. For a named time frame the pinned day does, as on 31 December 2026, when
    // Jan 01 becomes 2027. Rows of a range that fall outside the window are dropped, while "today"
    // keeps a row of the next day. Times such as "n/a", "24H" or none leave the date unaffected.
    const std::vector<Case> cases = {
        {"range in the next year, asked in December",
         ymd(2026, 12, 16),
         "specific",
         ymd(2027, 1, 1),
         ymd(2027, 1, 4),
         {{"Thursday, Dec 31", "22:00", "USD", "Day Before"},
          {"Friday, Jan 01", "n/a", "JPY", "New Year"},
          {"Monday, Jan 04", "08:30", "USD", "Monday"}},
         {"2027-01-01 New Year", "2027-01-04 Monday"}},
        {"range in a past year: the window decides, not today",
         ymd(2026, 3, 1),
         "specific",
         ymd(2024, 2, 28),
         ymd(2024, 3, 1),
         {{"Thursday, Feb 29", "10:00", "EUR", "Leap Day"},
          {"Friday, Mar 01", "10:00", "EUR", "March"}},
         {"2024-02-29 Leap Day", "2024-03-01 March"}},
        {"leap day of next year asked from a common year",
         ymd(2027, 12, 20),
         "specific",
         ymd(2028, 2, 28),
         ymd(2028, 3, 1),
         {{"Tuesday, Feb 29", "10:00", "EUR", "Leap Day"}},
         {"2028-02-29 Leap Day"}},
        {"week across the turn of the year",
         ymd(2026, 12, 28),
         "week",
         {},
         {},
         {{"Monday, Dec 28", "10:00", "USD", "Monday"},
          {"Thursday, Dec 31", "24H", "JPY", "Holiday"},
          {"Friday, Jan 01", "08:30", "USD", "Nonfarm Payrolls"},
          {"Saturday, Jan 02", "", "NZD", "Saturday"}},
         {"2026-12-28 Monday", "2026-12-31 Holiday", "2027-01-01 Nonfarm Payrolls",
          "2027-01-02 Saturday"}},
        {"today on the last day of the year",
         ymd(2026, 12, 31),
         "today",
         {},
         {},
         {{"Thursday, Dec 31", "10:00", "USD", "Today"},
          {"Friday, Jan 01", "01:00", "USD", "Soon"}},
         {"2026-12-31 Today", "2027-01-01 Soon"}},
        {"today on New Year's Day, the widget's day still the old year's",
         ymd(2027, 1, 1),
         "today",
         {},
         {},
         {{"Thursday, Dec 31", "23:00", "USD", "Widget's Today"}},
         {"2026-12-31 Widget's Today"}},
        {"month of a leap February",
         ymd(2028, 2, 10),
         "month",
         {},
         {},
         {{"Tuesday, Feb 29", "10:00", "USD", "Leap Day"}},
         {"2028-02-29 Leap Day"}},
    };
    for (const auto& c : cases) {
        base::clock::ScopedFixedTime pinned(c.today);
        Service service;
        service.widget_page(c.events);
        const auto rows = fetch(service, {"FX Street", c.timeframe, c.start, c.end, "k"});
        EXPECT_EQ(dates_and_names(rows), c.expected) << c.what;
    }
}

TEST(FetchEvents, WidgetRowsKeepTheValueTextsAsPublished) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    Service service;
    service.widget_page({{"Wednesday, Mar 04", "14:30", "USD", "Widget Event"}});
    const auto rows = fetch(service, {"FX Street", "today", {}, {}, "k"});
    ASSERT_EQ(rows.size(), 1u);
    // Here actual keeps its percent sign, unlike the site's rows, where it is stripped and
    // survives in published_actual.
    EXPECT_EQ(rows[0].actual, "1%");
    EXPECT_EQ(rows[0].published_actual, "1%");
    EXPECT_EQ(rows[0].published_consensus, "2%");
    EXPECT_EQ(rows[0].published_previous, "3%");
}

// The page of `events` naming its zone in the head's settings script, or only in the body's
// print header.
std::string site_markup_in_zone(const std::vector<SiteEvent>& events, const std::string& zone,
                                bool in_script) {
    std::string page = site_markup(events);
    if (in_script) {
        // Overwrites the first six characters, which have to be the page's "<html>" tag; the new
        // text starts with that tag again.
        page.replace(0, 6,
                     "<html><head><script>window.FF = {\n  timezone_name: '" + zone +
                         "',\n};</script></head>");
    } else {
        // The 6 is the length of "<body>". If the tag were absent, find would give npos and
        // replace would throw, so a change in site_markup can't slip by.
        page.replace(page.find("<body>"), 6,
                     "<body><div><div>Calendar Time Zone: " + zone + " (GMT +0)</div></div>");
    }
    return page;
}

std::vector<std::string> zones_and_names(const std::vector<EventRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        // A row whose page states no zone gives a leading space.
        out.push_back(row.time_zone + " " + row.event);
    }
    return out;
}

TEST(FetchEvents, EveryRowCarriesTheZoneItsPageIsWrittenIn) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 12, 20));
    Service service;
    // The three month pages of the window state their zone differently: not at all, in the head's
    // script, in the body's header. The zone belongs to the page, so November's row stays without
    // one instead of borrowing December's.
    service.answer(
        site_base + "/calendar?month=nov.2026",
        {.body = site_markup({{"Mon Nov 30", "1:00am", "USD", "Unstated", "", "", ""}})});
    service.answer(
        site_base + "/calendar?month=dec.2026",
        {.body = site_markup_in_zone({{"Tue Dec 15", "9:00am", "AUD", "Perth Page", "", "", ""},
                                      {"", "All Day", "AUD", "Perth Holiday", "", "", ""}},
                                     "Australia/Perth", true)});
    service.answer(site_base + "/calendar?month=jan.2027",
                   {.body = site_markup_in_zone(
                        {{"Sun Jan 10", "4:00pm", "GBP", "Utc Page", "", "", ""}}, "UTC", false)});
    EXPECT_EQ(zones_and_names(fetch(service, {"Forex Factory", "specific", ymd(2026, 11, 30),
                                              ymd(2027, 1, 10), "k"})),
              (std::vector<std::string>{" Unstated", "Australia/Perth Perth Page",
                                        "Australia/Perth Perth Holiday", "UTC Utc Page"}));
    service.answer(
        site_base + "/calendar?week=this",
        {.body = site_markup_in_zone({{"Sun Dec 20", "4:00pm", "GBP", "Week Row", "", "", ""}},
                                     "Europe/London", false)});
    EXPECT_EQ(zones_and_names(fetch(service, {"Forex Factory", "week", {}, {}, "k"})),
              (std::vector<std::string>{"Europe/London Week Row"}));

    // The widget's page states no zone, so its rows take the zone the client asks in: New York by
    // default.
    service.widget_page({{"Sunday, Dec 20", "14:30", "USD", "Widget Row"}});
    EXPECT_EQ(zones_and_names(fetch(service, {"FX Street", "today", {}, {}, "k"})),
              (std::vector<std::string>{"America/New_York Widget Row"}));
    // The name is already percent-encoded and goes into the address unchanged; for the rows it is
    // turned into the zone name Europe/London.
    quillon::Quillon london("k", "GMT%20Standard%20Time", service.endpoints());
    EXPECT_EQ(
        zones_and_names(fetch(service, {"FX Street", "today", {}, {}, "k"}, nullptr, &london)),
        (std::vector<std::string>{"Europe/London Widget Row"}));
    // back() is the address of the latest request, the one the London client made.
    EXPECT_NE(service.requested_pages().back().find("timezone=GMT%20Standard%20Time"),
              std::string::npos);
}

TEST(FetchEvents, EmptyCalendarsGiveNoRowsWithoutFailure) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    Service service;
    // Answers for the site's pages alike, so the two-month window further down gets an empty table
    // twice.
    service.answer(site_base, test::site_page_answer(site_markup({})));
    service.widget_page({});
    for (const std::string timeframe : {"today", "week", "month"}) {
        EXPECT_TRUE(fetch(service, {"Forex Factory", timeframe, {}, {}, "k"}).empty());
        EXPECT_TRUE(fetch(service, {"FX Street", timeframe, {}, {}, "k"}).empty());
    }
    EXPECT_TRUE(
        fetch(service, {"FX Street", "specific", ymd(2026, 3, 1), ymd(2026, 3, 9), "k"}).empty());
    EXPECT_TRUE(fetch(service, {"Forex Factory", "specific", ymd(2026, 3, 1), ymd(2026, 4, 9), "k"})
                    .empty());
    // A widget answer without the inner page is an empty calendar too.
    service.answer(widget_base, {.body = "{\"content\": \"{}\"}"});
    EXPECT_TRUE(fetch(service, {"FX Street", "week", {}, {}, "k"}).empty());
}

TEST(FetchEvents, FailedRequestsFailTheFetchWithTheClientsText) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    struct Case {
        std::string name;
        std::string source;
        CannedAnswer answer;
        std::string message_prefix; // the message starts with this; the rest is the detail
        bool exact;
        std::optional<int> http_status; // the service's answer status the failure carries
        FailureKind kind;
    };
    // 401 and 403 mean a refused key, 500 a service failure. A page without the expected table, or
    // an answer that isn't JSON, is a bad page and carries no status, because the service itself
    // did answer.
    const std::vector<Case> cases = {
        {"site 401",
         "Forex Factory",
         {.status = 401, .body = "no"},
         "Error fetching HTML content: 401",
         true,
         401,
         FailureKind::key_refused},
        {"site 500",
         "Forex Factory",
         {.status = 500, .body = "down"},
         "Error fetching HTML content: 500",
         true,
         500,
         FailureKind::service_status},
        {"site without table",
         "Forex Factory",
         {.body = "<html><body><p>Checking your browser</p></body></html>"},
         "No tables found in document",
         true,
         std::nullopt,
         FailureKind::bad_page},
        {"site calendar section without table",
         "Forex Factory",
         {.body = "<html><body><section></section><section>Busy</section></body></html>"},
         "No tables found in calendar section",
         true,
         std::nullopt,
         FailureKind::bad_page},
        {"widget 401",
         "FX Street",
         {.status = 401, .body = "no"},
         "Error fetching HTML content: 401",
         true,
         401,
         FailureKind::key_refused},
        {"widget 403",
         "FX Street",
         {.status = 403, .body = "no"},
         "Error fetching HTML content: 403",
         true,
         403,
         FailureKind::key_refused},
        {"widget 500",
         "FX Street",
         {.status = 500, .body = "down"},
         "Error fetching HTML content: 500",
         true,
         500,
         FailureKind::service_status},
        {"widget unreadable answer",
         "FX Street",
         {.body = "<html>not json</html>"},
         "An error occurred: ",
         false,
         std::nullopt,
         FailureKind::bad_page},
    };
    for (const auto& c : cases) {
        Service service;
        service.answer(c.source == "FX Street" ? widget_base : site_base, c.answer);
        // Has to exist before the fetch to take the lines the client writes during it.
        test::ConsoleCapture console;
        const FetchFailure failure = typed_failure_of(service, {c.source, "week", {}, {}, "k"});
        const std::string& message = failure.message;
        EXPECT_EQ(failure.status, c.http_status) << c.name;
        EXPECT_EQ(failure.kind, c.kind) << c.name;
        // The unreadable answer's message ends in a detail text that isn't pinned down, so its
        // start alone is compared.
        if (c.exact) {
            EXPECT_EQ(message, c.message_prefix) << c.name;
        } else {
            EXPECT_TRUE(message.starts_with(c.message_prefix)) << c.name << ": " << message;
        }
        // The client still wrote its console line; the fetch carries the same text.
        const auto lines = console.lines();
        // Looked for anywhere among the lines, since others may be written as well.
        EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end())
            << c.name << ": " << console.joined();
    }
}

TEST(FetchEvents, RefusedConnectionFailsTheFetch) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    FetchContext context;
    context.api_key = "k";
    // The scraper address refuses connections; the two page bases are just names that would be
    // passed along to it.
    context.endpoints = base::Endpoints{test::refused_base_url(), site_base, widget_base};
    for (const std::string source : {"Forex Factory", "FX Street"}) {
        test::ConsoleCapture console;
        try {
            fetch_events(source, "today", std::nullopt, std::nullopt, context);
            // Runs only when the fetch returned normally, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << source << ": no failure";
        } catch (const FetchError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("An error occurred: ")) << source << ": " << message;
            // No answer came, so there is no status, which sets a transport failure apart from a
            // refused key or a server error.
            EXPECT_EQ(error.failure().status, std::nullopt) << source;
            EXPECT_EQ(error.failure().kind, FailureKind::transport) << source;
            EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
            // The client's own console line comes first; parser warnings may follow it.
            const auto lines = console.lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), message);
        }
    }
}

TEST(FetchEvents, OneFailedMonthFailsTheWholeWindow) {
    Service service;
    // January and March answer well, yet the fetch gives no rows: a window is returned whole or
    // not at all.
    service.site_page("month=jan.2027", {{"Fri Jan 29", "1:00am", "USD", "Kept", "", "", ""}});
    service.answer(site_base + "/calendar?month=feb.2027", {.status = 500, .body = "down"});
    service.site_page("month=mar.2027", {{"Mon Mar 1", "1:00am", "USD", "Kept", "", "", ""}});
    test::ConsoleCapture console;
    const FetchFailure failure = typed_failure_of(
        service, {"Forex Factory", "specific", ymd(2027, 1, 1), ymd(2027, 3, 31), "k"});
    EXPECT_EQ(failure.message, "Error fetching HTML content: 500");
    EXPECT_EQ(failure.status, 500);
    EXPECT_EQ(failure.kind, FailureKind::service_status);
    // Months run side by side, so the later one may have been asked for too; none twice.
    auto urls = service.requested_pages();
    std::sort(urls.begin(), urls.end());
    // On a sorted list std::unique returns end() exactly when no two neighbours are equal, so this
    // says that no page was asked for twice.
    EXPECT_EQ(std::unique(urls.begin(), urls.end()), urls.end());
    EXPECT_LE(urls.size(), 3u);
}

// A site page of one event on the 15th of the month, named after the month.
std::string month_page(int year, int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Indexed from zero, so the month has to be 1 to 12. The heading below says Mon for any month,
    // though 15 January 2027 is a Friday; the day and month are what date the row.
    const std::string name = names[month - 1];
    return site_markup(
        {{"Mon " + name + " 15", "1:00am", "USD", name + " " + std::to_string(year), "", "", ""}});
}

std::string month_query(int year, int month) {
    static const char* const tokens[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // The same form the fetch builds, as in "/calendar?month=jan.2027". Answers are registered
    // under it, so the lower-case month and the dot matter.
    return site_base + "/calendar?month=" + tokens[month - 1] + "." + std::to_string(year);
}

TEST(ParallelMonths, RowsKeepMonthOrderWhateverOrderTheAnswersComeIn) {
    using std::chrono::milliseconds;
    Service service;
    // The first four months wait until all four are asked for; then earlier months answer
    // later, so the answers arrive in reverse.
    const std::vector<CannedAnswer> answers = {
        {.body = month_page(2027, 1), .delay = milliseconds(600), .gate = 4},
        {.body = month_page(2027, 2), .delay = milliseconds(400), .gate = 4},
        {.body = month_page(2027, 3), .delay = milliseconds(200), .gate = 4},
        {.body = month_page(2027, 4), .delay = milliseconds(0), .gate = 4},
        {.body = month_page(2027, 5)},
        {.body = month_page(2027, 6)},
    };
    std::vector<std::string> expected_urls;
    for (int month = 1; month <= 6; ++month) {
        service.answer(month_query(2027, month), answers[static_cast<std::size_t>(month - 1)]);
        expected_urls.push_back(month_query(2027, month));
    }
    // The callback may run on the fetch's worker threads, so each report is added under the lock.
    // The mutex and the list are captured by reference and have to outlive the fetch.
    std::mutex progress_mutex;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    FetchContext context = service.context("k");
    context.month_progress = [&](std::size_t done, std::size_t total) {
        std::lock_guard lock(progress_mutex);
        progress.emplace_back(done, total);
    };

    const auto rows =
        fetch_events("Forex Factory", "specific", ymd(2027, 1, 1), ymd(2027, 6, 30), context);

    // Of the first four, April answers first and January last, but the rows come out January to
    // June: order follows the month, not the arrival.
    EXPECT_EQ(dates_and_names(rows),
              (std::vector<std::string>{"2027-01-15 Jan 2027", "2027-02-15 Feb 2027",
                                        "2027-03-15 Mar 2027", "2027-04-15 Apr 2027",
                                        "2027-05-15 May 2027", "2027-06-15 Jun 2027"}));
    auto urls = service.requested_pages();
    std::sort(urls.begin(), urls.end());
    std::sort(expected_urls.begin(), expected_urls.end());
    EXPECT_EQ(urls, expected_urls) << "one request per month";
    // Six months were wanted and at most four waited at once, which is the limit on requests side
    // by side. The gate of 4 makes the first four certain to overlap.
    EXPECT_EQ(service.most_waiting(), 4);
    // First the size of the range, then one report per month done.
    std::vector<std::pair<std::size_t, std::size_t>> expected_progress;
    // Seven reports for six months: (0, 6) before any is done, then (1, 6) up to (6, 6). The count
    // goes up one at a time although the months finish out of order.
    for (std::size_t done = 0; done <= 6; ++done) {
        expected_progress.emplace_back(done, 6);
    }
    std::lock_guard lock(progress_mutex);
    EXPECT_EQ(progress, expected_progress);
}

TEST(ParallelMonths, TheEarliestFailedMonthGivesTheMessage) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::map<int, CannedAnswer> failing; // by month; the other months answer at once
        std::string message;
    };
    // In the first case April's 401 arrives at once and February's 500 some 400 ms later, and
    // February's message is the one reported. So a later month's failure can't end the fetch while
    // an earlier month is still open. In the last, January fails on its contents, not on a status,
    // and still comes before March.
    const std::vector<Case> cases = {
        {"an early month fails after a later one",
         {{2, {.status = 500, .body = "down", .delay = milliseconds(400)}},
          {4, {.status = 401, .body = "no"}}},
         "Error fetching HTML content: 500"},
        {"only the last month fails",
         {{5, {.status = 403, .body = "no"}}},
         "Error fetching HTML content: 403"},
        {"the first month fails last",
         {{1,
           {.body = "<html><body><p>Checking your browser</p></body></html>",
            .delay = milliseconds(300)}},
          {3, {.status = 500, .body = "down"}}},
         "No tables found in document"},
    };
    for (const auto& c : cases) {
        Service service;
        for (int month = 1; month <= 5; ++month) {
            const auto failing = c.failing.find(month);
            service.answer(month_query(2027, month),
                           failing != c.failing.end()
                               ? failing->second
                               : CannedAnswer{.body = month_page(2027, month)});
        }
        test::ConsoleCapture console;
        EXPECT_EQ(failure_of(service,
                             {"Forex Factory", "specific", ymd(2027, 1, 1), ymd(2027, 5, 31), "k"}),
                  c.message)
            << c.name;
    }
}

TEST(ParallelMonths, AFailedMonthAbandonsTheMonthsAfterIt) {
    Service service;
    // The failure comes once the first four months are under way.
    service.answer(month_query(2027, 1), {.status = 500, .body = "down", .gate = 4});
    // February to June are held back without an answer, so the fetch can finish only by dropping
    // them. Waiting for the running months would hang the test instead of failing a comparison.
    for (int month = 2; month <= 6; ++month) {
        service.answer(month_query(2027, month), {.body = month_page(2027, month)});
        service.hold_pages(month_query(2027, month));
    }
    test::ConsoleCapture console;
    EXPECT_EQ(
        failure_of(service, {"Forex Factory", "specific", ymd(2027, 1, 1), ymd(2027, 6, 30), "k"}),
        "Error fetching HTML content: 500");
    // The three months started beside the failed one were dropped while still waiting, and
    // the two after them were never asked for.
    EXPECT_EQ(service.answered(), 1);
    auto urls = service.requested_pages();
    std::sort(urls.begin(), urls.end());
    std::vector<std::string> expected = {month_query(2027, 1), month_query(2027, 2),
                                         month_query(2027, 3), month_query(2027, 4)};
    // Both lists are sorted as text, which puts apr before feb and jan; month order plays no part.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(urls, expected);
}

TEST(ParallelMonths, CancelAbandonsRunningRequestsAndStartsNoMore) {
    base::clock::ScopedFixedTime pinned(ymd(2027, 3, 4));
    struct Case {
        const char* name;
        std::string source;
        std::string timeframe;
        std::size_t requests_before_cancel; // 0: cancelled before the fetch starts
    };
    // Six months stop at four requests, the most that run side by side. A week is one site page,
    // and a range is one widget page.
    const std::vector<Case> cases = {
        {"six months", "Forex Factory", "specific", 4},
        {"one calendar-site page", "Forex Factory", "week", 1},
        {"one widget page", "FX Street", "specific", 1},
        {"cancelled before it starts", "Forex Factory", "specific", 0},
    };
    for (const auto& c : cases) {
        Service service;
        service.answer(site_base, test::site_page_answer(site_markup({})));
        service.widget_page({});
        // No request gets an answer, so the cancel meets requests that are still waiting.
        service.hold();
        std::stop_source stop;
        // Done here and not left to the thread below, which might otherwise run after the fetch
        // has begun.
        if (c.requests_before_cancel == 0) {
            stop.request_stop();
        }
        // Waits until the expected requests have reached the service, then cancels. Being declared
        // after the service and the stop source, the thread is joined before either is destroyed.
        std::jthread canceller([&] {
            while (service.request_count() < c.requests_before_cancel) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            stop.request_stop();
        });
        FetchContext context = service.context("k");
        context.stop = stop.get_token();
        test::ConsoleCapture console;
        // The dates are passed in each case; the "week" case ignores them, as its single request
        // shows.
        EXPECT_THROW(
            fetch_events(c.source, c.timeframe, ymd(2027, 1, 1), ymd(2027, 6, 30), context),
            FetchCancelled)
            << c.name;
        EXPECT_EQ(service.answered(), 0) << c.name << ": a request waited for its answer";
        // Still the same count after the fetch has ended: the cancel let no waiting month start.
        EXPECT_EQ(service.request_count(), c.requests_before_cancel) << c.name;
    }
}

TEST(FetchEvents, ReferenceDayPageOfTheSite) {
    // The pages live outside the project's own tree, so a checkout without them skips the test.
    const auto fixtures = test::shared_fixtures_dir();
    if (!fixtures) {
        GTEST_SKIP() << "the shared reference pages are not beside the project";
    }
    base::clock::ScopedFixedTime pinned(ymd(2026, 9, 2));
    Service service;
    service.answer(site_base, test::site_page_answer(
                                  test::read_file(*fixtures / "calendar-site-day-page.html")));
    test::ConsoleCapture console;
    const auto rows = fetch(service, {"Forex Factory", "today", {}, {}, "k"});
    // Asserted, because rows[3], front() and back() below need the rows to exist.
    ASSERT_EQ(rows.size(), 16u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.date, "2026-09-02") << row.event;
        EXPECT_EQ(row._date, ymd(2026, 9, 2)) << row.event;
        EXPECT_EQ(row.country, "") << row.event;
    }
    // Compared as a whole row below, so the fields not set here count too: they have to equal the
    // defaults of a new EventRow.
    EventRow gdp;
    gdp.date = "2026-09-02";
    gdp.time = "9:30am";
    gdp.event = "GDP q/q";
    gdp.currency = "AUD";
    gdp.consensus = "0.3";
    gdp.previous = "0.3";
    gdp.actual = "0.4";
    gdp._date = ymd(2026, 9, 2);
    gdp.impact = Impact::high;
    gdp.outcome = Outcome::better;
    // The published texts keep the percent sign that consensus, previous and actual lose.
    gdp.published_actual = "0.4%";
    gdp.published_consensus = "0.3%";
    gdp.published_previous = "0.3%";
    gdp.indicator_id = "31"; // the calendar state's ebaseId
    EXPECT_EQ(rows[3], gdp);
    EXPECT_EQ(rows.front().event, "API Weekly Statistical Bulletin");
    EXPECT_EQ(rows.back().event, "Crude Oil Inventories");
}

// Both calendars for the same days: the site's page states New York time, as the widget's
// default zone writes its times.
struct BothService : Service {
    void both_pages(const std::vector<SiteEvent>& site, const std::vector<WidgetEvent>& widget) {
        answer(site_base, {.body = site_markup_in_zone(site, "America/New_York", true)});
        widget_page(widget);
    }
};

// The merged rows, beside each calendar's own rows and the note of a failed calendar.
struct BothFetch {
    std::vector<EventRow> rows;
    BothSources sides;
};

BothFetch fetch_both(const Service& service, std::string timeframe = "today",
                     std::optional<CalendarDate> start = {}, std::optional<CalendarDate> end = {},
                     quillon::Quillon* widget_client = nullptr) {
    BothFetch fetched;
    FetchContext context = service.context("k");
    context.quillon_client = widget_client;
    // The fetch fills sides through this pointer, so fetched exists before the call and outlives
    // it.
    context.both = &fetched.sides;
    fetched.rows = fetch_events("Both", timeframe, start, end, context);
    return fetched;
}

std::vector<std::string> sources_and_names(const std::vector<EventRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        // A merged row is labelled with one source or both; a calendar's own row has an empty
        // label and prints as ": name".
        out.push_back(std::string(label_of(row.sources)) + ": " + row.event);
    }
    return out;
}

TEST(FetchBoth, OneRowPerEventWithItsSourcesAndEachSidesOwnRowsBeside) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    BothService service;
    // 8:30am and 08:30 are the same New York time, and with the same name and currency the two
    // rows become one. The other two differ in time, name and currency, and each stays alone.
    service.both_pages({{"Wed Mar 4", "8:30am", "USD", "Nonfarm Payrolls", "1.2%", "2%", "3%"},
                        {"", "10:00am", "EUR", "Site Only", "", "", ""}},
                       {{"Wednesday, Mar 04", "08:30", "USD", "Nonfarm Payrolls"},
                        {"", "11:00", "GBP", "Widget Only"}});
    const BothFetch fetched = fetch_both(service);
    EXPECT_EQ(sources_and_names(fetched.rows),
              (std::vector<std::string>{"Forex Factory, FX Street: Nonfarm Payrolls",
                                        "Forex Factory: Site Only", "FX Street: Widget Only"}));
    ASSERT_EQ(fetched.rows.size(), 3u);
    // The calendars agree on the consensus (2%) but not on the actual.
    EXPECT_EQ(fetched.rows[0].actual, "1.2");
    // The widget_ fields hold a value where it differs from the site's: 1% against 1.2% is kept,
    // 2% against 2% leaves the field empty.
    EXPECT_EQ(fetched.rows[0].widget_actual, "1%");
    EXPECT_EQ(fetched.rows[0].widget_consensus, "");
    // These lists are taken without merging, so Nonfarm Payrolls appears in both and no row has a
    // source label.
    EXPECT_EQ(sources_and_names(fetched.sides.site_rows),
              (std::vector<std::string>{": Nonfarm Payrolls", ": Site Only"}));
    EXPECT_EQ(sources_and_names(fetched.sides.widget_rows),
              (std::vector<std::string>{": Nonfarm Payrolls", ": Widget Only"}));
    EXPECT_EQ(fetched.sides.failure, std::nullopt);
    EXPECT_EQ(service.request_count(), 2u);
}

TEST(FetchBoth, TheWidgetIsAskedForEveryDayTheSitesDaysCanTouchInItsZone) {
    // 2026-03-04 is a Wednesday: the site's week runs from Sunday the 1st to Saturday the 7th.
    // The site's zone is known only from its page: the widget's range covers the site's days
    // read in any zone (UTC-12 to UTC+14), here in London, on GMT until 29 March.
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    struct Case {
        std::string timeframe;
        std::optional<CalendarDate> start;
        std::optional<CalendarDate> end;
        std::vector<std::string> site_queries;
        std::string widget_view; // what the widget's address asks for
    };
    // Take "today": 4 March begins at UTC+14 when it is 10:00 UTC on the 3rd and ends at UTC-12 at
    // 12:00 UTC on the 5th, so the widget is asked for the 3rd to the 5th. The other ranges widen
    // by one day at each end in the same way, as the week of the 1st to the 7th becomes 28
    // February to 8 March.
    const std::vector<Case> cases = {
        {"today", {}, {}, {"day=today"}, "view=range&start=20260303&end=20260305&"},
        {"week", {}, {}, {"week=this"}, "view=range&start=20260228&end=20260308&"},
        {"month", {}, {}, {"month=this"}, "view=range&start=20260228&end=20260401&"},
        {"specific",
         ymd(2026, 2, 27),
         ymd(2026, 3, 2),
         {"month=feb.2026", "month=mar.2026"},
         "view=range&start=20260226&end=20260303&"},
    };
    for (const auto& c : cases) {
        BothService service;
        service.both_pages({}, {});
        quillon::Quillon london("k", "GMT%20Standard%20Time", service.endpoints());
        fetch_both(service, c.timeframe, c.start, c.end, &london);
        std::vector<std::string> site_pages;
        std::vector<std::string> widget_pages;
        for (const auto& page : service.requested_pages()) {
            (page.starts_with(site_base) ? site_pages : widget_pages).push_back(page);
        }
        std::vector<std::string> expected_site;
        for (const auto& query : c.site_queries) {
            expected_site.push_back(site_base + "/calendar?" + query);
        }
        // The expected list isn't sorted, so the queries of a case have to stand in alphabetical
        // order, as feb before mar.
        std::sort(site_pages.begin(), site_pages.end());
        EXPECT_EQ(site_pages, expected_site) << c.timeframe;
        ASSERT_EQ(widget_pages.size(), 1u) << c.timeframe;
        EXPECT_NE(widget_pages[0].find(c.widget_view), std::string::npos)
            << c.timeframe << ": " << widget_pages[0];
        // The widget client's own settings hold for its side.
        EXPECT_NE(widget_pages[0].find("timezone=GMT%20Standard%20Time"), std::string::npos)
            << c.timeframe;
    }
}

TEST(FetchBoth, WidgetRowsOutsideTheWindowAreLeftOut) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    BothService service;
    // The widget is asked for a day more at each end than the week of 1 to 7 March, so rows of 28
    // February and 8 March can come back and have to be filtered out after the answer.
    service.both_pages({}, {{"Saturday, Feb 28", "10:00", "USD", "Before The Week"},
                            {"Sunday, Mar 01", "10:00", "USD", "Sunday"},
                            {"Saturday, Mar 07", "10:00", "USD", "Saturday"},
                            {"Sunday, Mar 08", "10:00", "USD", "After The Week"}});
    EXPECT_EQ(dates_and_names(fetch_both(service, "week").rows),
              (std::vector<std::string>{"2026-03-01 Sunday", "2026-03-07 Saturday"}));
}

TEST(FetchBoth, OneFailedCalendarLeavesTheOthersRowsAndIsNoted) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    struct Case {
        std::string failing_base;
        std::vector<std::string> rows;
        SourceFailure failure;
    };
    // The rows of the calendar that answered come back labelled with their one source, and the
    // failure note names the other.
    const std::vector<Case> cases = {
        {site_base,
         {"FX Street: Widget Event"},
         {"Forex Factory", "Error fetching HTML content: 500"}},
        {widget_base,
         {"Forex Factory: Site Event"},
         {"FX Street", "Error fetching HTML content: 500"}},
    };
    for (const auto& c : cases) {
        BothService service;
        service.both_pages({{"Wed Mar 4", "8:30am", "USD", "Site Event", "", "", ""}},
                           {{"Wednesday, Mar 04", "09:30", "USD", "Widget Event"}});
        // Has to follow both_pages(), which registers a good page for the same base; the later
        // answer takes its place.
        service.answer(c.failing_base, {.status = 500, .body = "down"});
        test::ConsoleCapture console;
        // No exception here: one working calendar is enough for the fetch to succeed.
        const BothFetch fetched = fetch_both(service);
        EXPECT_EQ(sources_and_names(fetched.rows), c.rows) << c.failure.source;
        EXPECT_EQ(fetched.sides.failure, c.failure);
    }
}

TEST(FetchBoth, BothCalendarsFailingFailsTheFetchNamingBoth) {
    base::clock::ScopedFixedTime pinned(ymd(2026, 3, 4));
    // The kind and status are those of the first calendar the service answered for.
    struct Case {
        CannedAnswer site;
        CannedAnswer widget;
        FetchFailure failure;
    };
    // The message names both calendars, the site first. In the third case the site's page was bad
    // but came without an error status, so the kind and the 403 are the widget's.
    const std::vector<Case> cases = {
        {{.status = 401, .body = "no"},
         {.status = 500, .body = "down"},
         {FailureKind::key_refused,
          "Forex Factory: Error fetching HTML content: 401; FX Street: Error fetching HTML "
          "content: 500",
          401}},
        {{.status = 500, .body = "down"},
         {.status = 403, .body = "no"},
         {FailureKind::service_status,
          "Forex Factory: Error fetching HTML content: 500; FX Street: Error fetching HTML "
          "content: 403",
          500}},
        {{.body = "<html><body><p>Checking your browser</p></body></html>"},
         {.status = 403, .body = "no"},
         {FailureKind::key_refused,
          "Forex Factory: No tables found in document; FX Street: Error fetching HTML content: "
          "403",
          403}},
    };
    for (const Case& c : cases) {
        Service service;
        service.answer(site_base, c.site);
        service.answer(widget_base, c.widget);
        test::ConsoleCapture console;
        EXPECT_EQ(typed_failure_of(service, {"Both", "week", {}, {}, "k"}), c.failure);
    }
}

TEST(FetchBoth, CancelAbandonsBothCalendarsRequests) {
    base::clock::ScopedFixedTime pinned(ymd(2027, 3, 4));
    struct Case {
        std::string timeframe;
        std::size_t requests; // the site's and the widget's, all under way when cancelled
    };
    // "today" is one site page and one widget page. "specific" covers six months, of which four
    // run at once, and the widget's one range comes on top: 4 + 1 = 5.
    for (const Case& c : std::vector<Case>{{"today", 2}, {"specific", 5}}) {
        BothService service;
        service.both_pages({}, {});
        service.hold();
        std::stop_source stop;
        // Cancelling waits for the full count, so that both calendars have requests under way at
        // that moment.
        std::jthread canceller([&] {
            while (service.request_count() < c.requests) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            stop.request_stop();
        });
        FetchContext context = service.context("k");
        context.stop = stop.get_token();
        test::ConsoleCapture console;
        EXPECT_THROW(fetch_events("Both", c.timeframe, ymd(2027, 1, 1), ymd(2027, 6, 30), context),
                     FetchCancelled)
            << c.timeframe;
        EXPECT_EQ(service.answered(), 0) << c.timeframe;
        // In the "specific" case the fifth and sixth month are never asked for.
        EXPECT_EQ(service.request_count(), c.requests) << c.timeframe;
    }
}

TEST(MonthsBetween, Examples) {
    struct Case {
        CalendarDate start;
        CalendarDate end;
        std::vector<std::pair<int, int>> months;
    };
    // Months are compared, not days: 31 January to 1 January still gives January, though the end
    // is before the start, while 1 February to 31 January gives nothing. Starting on the 31st must
    // not skip February, which has no such day. The long case has 2 + 12 + 2 = 16 months over two
    // turns of the year.
    const std::vector<Case> cases = {
        {ymd(2026, 12, 15), ymd(2027, 1, 10), {{2026, 12}, {2027, 1}}},
        {ymd(2027, 1, 31), ymd(2027, 3, 1), {{2027, 1}, {2027, 2}, {2027, 3}}},
        {ymd(2027, 1, 31), ymd(2027, 1, 1), {{2027, 1}}},
        {ymd(2027, 2, 1), ymd(2027, 1, 31), {}},
        {ymd(2027, 1, 1), ymd(2026, 12, 31), {}},
        {ymd(2025, 11, 5),
         ymd(2027, 2, 5),
         {{2025, 11},
          {2025, 12},
          {2026, 1},
          {2026, 2},
          {2026, 3},
          {2026, 4},
          {2026, 5},
          {2026, 6},
          {2026, 7},
          {2026, 8},
          {2026, 9},
          {2026, 10},
          {2026, 11},
          {2026, 12},
          {2027, 1},
          {2027, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_months_between(c.start, c.end), c.months)
            << iso_text(c.start) << " to " << iso_text(c.end);
    }
}

} // namespace
} // namespace tidewell
