/*
 * Checks the generated sample pages and the addresses that select them. The first tests turn
 * addresses into day spans or widget requests, and expect an empty optional for those that must be
 * refused. The later ones take events from sample_events for a span, render the same span with
 * calendar_site_page or widget_page, and parse the markup again to compare rows with events in
 * order. The date taken as today is passed in by each test and the real clock is not read, so
 * results stay the same on any day the tests run.
 */
#include "orrery/calendar_state.hpp"
#include "base/html/document.hpp"
#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/page_addresses.hpp"
#include "sample_pages/sample_events.hpp"
#include "sample_pages/widget_page.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono;
using tidewell::sample::DaySpan;

// Builds the date without checking it: year_month_day can hold 30 February, and only ok() would
// tell. Callers here pass real dates.
constexpr year_month_day ymd(int y, unsigned m, unsigned d) {
    return year_month_day{year{y}, month{m}, day{d}};
}

// One address, the day it is read on, and the span it must give; nullopt means the address must be
// refused. The widget test reuses this type, but stores only the value of the view parameter and
// what follows it in address.
struct AddressCase {
    const char* address;
    year_month_day today;
    std::optional<DaySpan> expected;
};

TEST(CalendarSiteAddresses, AnswerTheDaysTheAddressAsksFor) {
    // 7 January 2026 is a Wednesday, so week=this goes back three days to Sunday the 4th; the 4th
    // and the 10th themselves check both edges. From Tuesday 30 December 2025 the current week
    // ends on 3 January, so week=next starts on the 4th. Cases that name their date use a today in
    // 2020, which shows that it plays no part. A week needs a day in its date and a month must not
    // have one, so week=jan.2026 and month=jan5.2026 are refused.
    const AddressCase cases[] = {
        {"/calendar?day=today", ymd(2026, 1, 7), DaySpan{ymd(2026, 1, 7), ymd(2026, 1, 7)}},
        {"/calendar?day=tomorrow", ymd(2026, 1, 31), DaySpan{ymd(2026, 2, 1), ymd(2026, 2, 1)}},
        {"/calendar?day=yesterday", ymd(2026, 1, 1), DaySpan{ymd(2025, 12, 31), ymd(2025, 12, 31)}},
        {"/calendar?day=feb29.2028", ymd(2026, 1, 7), DaySpan{ymd(2028, 2, 29), ymd(2028, 2, 29)}},
        // Weeks run from Sunday to Saturday.
        {"/calendar?week=this", ymd(2026, 1, 7), DaySpan{ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"/calendar?week=this", ymd(2026, 1, 4), DaySpan{ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"/calendar?week=this", ymd(2026, 1, 10), DaySpan{ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"/calendar?week=next", ymd(2025, 12, 30), DaySpan{ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"/calendar?week=jan5.2026", ymd(2020, 6, 1), DaySpan{ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"/calendar?week=dec31.2026", ymd(2020, 6, 1), DaySpan{ymd(2026, 12, 27), ymd(2027, 1, 2)}},
        {"/calendar?month=this", ymd(2028, 2, 10), DaySpan{ymd(2028, 2, 1), ymd(2028, 2, 29)}},
        {"/calendar?month=next", ymd(2026, 12, 31), DaySpan{ymd(2027, 1, 1), ymd(2027, 1, 31)}},
        {"/calendar?month=apr.2026", ymd(2020, 6, 1), DaySpan{ymd(2026, 4, 1), ymd(2026, 4, 30)}},
        {"/calendar?day=someday", ymd(2026, 1, 7), std::nullopt},
        {"/calendar?week=feb30.2026", ymd(2026, 1, 7), std::nullopt},
        {"/calendar?week=jan.2026", ymd(2026, 1, 7), std::nullopt},
        {"/calendar?month=jan5.2026", ymd(2026, 1, 7), std::nullopt},
        {"/calendar?month=foo.2026", ymd(2026, 1, 7), std::nullopt},
        {"/calendar?day=today&week=this", ymd(2026, 1, 7), std::nullopt},
        {"/calendar", ymd(2026, 1, 7), std::nullopt},
        {"/news", ymd(2026, 1, 7), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tidewell::sample::calendar_site_days(c.address, c.today), c.expected)
            << c.address;
    }
}

TEST(WidgetAddresses, AnswerTheViewAndDatesAsked) {
    // The column list leaves out volatility, so each accepted case below must come back with
    // with_volatility false. %2C is the escaped comma.
    const std::string tail = "&timezone=Eastern%20Standard%20Time&columns=date%2Ctime";
    const std::string base = "/EventDateWidget/GetMini?culture=en-US&view=";
    // Range dates must be eight digits without dashes and must exist, so 20260230 is refused, as
    // is a span of six years. An end before its start is accepted and handed on in the order
    // given.
    const AddressCase cases[] = {
        {"day", ymd(2026, 1, 7), DaySpan{ymd(2026, 1, 7), ymd(2026, 1, 7)}},
        // The widget's week runs from Monday to Sunday.
        {"week", ymd(2026, 1, 7), DaySpan{ymd(2026, 1, 5), ymd(2026, 1, 11)}},
        {"week", ymd(2026, 1, 11), DaySpan{ymd(2026, 1, 5), ymd(2026, 1, 11)}},
        {"range&start=20260131&end=20260301", ymd(2020, 1, 1),
         DaySpan{ymd(2026, 1, 31), ymd(2026, 3, 1)}},
        {"range&start=20260105&end=20260104", ymd(2020, 1, 1),
         DaySpan{ymd(2026, 1, 5), ymd(2026, 1, 4)}},
        {"range&start=2026-01-05&end=20260106", ymd(2020, 1, 1), std::nullopt},
        {"range&start=20260230&end=20260301", ymd(2020, 1, 1), std::nullopt},
        {"range&start=20200101&end=20260101", ymd(2020, 1, 1), std::nullopt},
        {"range", ymd(2020, 1, 1), std::nullopt},
        {"month", ymd(2020, 1, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto request =
            tidewell::sample::widget_page_request(base + c.address + tail, c.today);
        // Stops the test when one side is empty, so the dereference of c.expected below happens
        // only when both hold a value.
        ASSERT_EQ(request.has_value(), c.expected.has_value()) << c.address;
        if (request) {
            EXPECT_EQ(request->days, *c.expected) << c.address;
            EXPECT_FALSE(request->with_volatility) << c.address;
        }
    }
    // Any view gets the volatility column that its column list asks for, in any place.
    for (const std::string columns :
         {"volatility", "date%2Cvolatility%2Cactual", "date%2Ctime%2Cvolatility"}) {
        for (const std::string view : {"day", "week", "range&start=20260105&end=20260109"}) {
            const auto request = tidewell::sample::widget_page_request(
                base + view + "&timezone=Eastern%20Standard%20Time&columns=" + columns,
                ymd(2026, 1, 7));
            ASSERT_TRUE(request) << view << " " << columns;
            EXPECT_TRUE(request->with_volatility) << view << " " << columns;
        }
    }
    // The column must match as a whole name, so volatile and volatility2 do not count. Names are
    // split at the escaped comma only: "date,volatility" with a plain comma reads as one unknown
    // name. Such lists turn the column off but do not make the address fail.
    for (const std::string columns : {"date%2Cvolatile", "volatility2", "date,volatility"}) {
        const auto request = tidewell::sample::widget_page_request(
            base + "day&timezone=Eastern%20Standard%20Time&columns=" + columns, ymd(2026, 1, 7));
        ASSERT_TRUE(request) << columns;
        EXPECT_FALSE(request->with_volatility) << columns;
    }
    EXPECT_FALSE(tidewell::sample::widget_page_request(
        "/EventDateWidget/GetMini?culture=de-DE&view=day", ymd(2026, 1, 7)));
}

// The data set must keep what makes it a useful sample: many currencies, including some the
// widget client drops, all kinds of times and figures, and events on every day of the week in
// the widget's currencies (so a first run on any day shows something from both sources).
TEST(SampleEvents, CoverWhatTheParsersMeetOnRealPages) {
    // Today lies in the middle of the month, so the span holds both past days and days still to
    // come.
    const auto events =
        tidewell::sample::sample_events({ymd(2026, 1, 1), ymd(2026, 1, 31)}, ymd(2026, 1, 15));
    const std::set<std::string_view> widget_currencies = {"USD", "EUR", "GBP", "JPY",
                                                          "AUD", "CAD", "CHF", "NZD"};
    // The set holds views and not copies, so the currency texts must outlive the checks after the
    // loop.
    std::set<std::string_view> currencies;
    std::set<unsigned> weekdays_in_widget_currencies;
    std::set<char> units;
    bool all_day = false, tentative = false, revised = false, figures_without_forecast = false;
    for (const auto& event : events) {
        // Dereferenced without a check: an event must point to its release even when that release
        // has no figures.
        const auto& release = *event.release;
        currencies.insert(release.currency);
        if (widget_currencies.contains(release.currency)) {
            // A weekday can only be made from a day count, hence the sys_days step. c_encoding
            // runs from 0 for Sunday to 6 for Saturday, so seven distinct values mean that no
            // weekday is missing.
            weekdays_in_widget_currencies.insert(weekday{sys_days{event.day}}.c_encoding());
        }
        all_day |= release.time_kind == tidewell::sample::TimeKind::all_day;
        tentative |= release.time_kind == tidewell::sample::TimeKind::tentative;
        revised |= event.revised_from.has_value();
        figures_without_forecast |= !event.previous.empty() && event.forecast.empty();
        // back() on an empty string is undefined, so the test for empty must come first. The last
        // character is the unit, '%' for a figure such as 1.5%; a figure without a unit only adds
        // a digit, which the checks below ignore.
        if (!event.previous.empty()) {
            units.insert(event.previous.back());
        }
    }
    // One more than the eight widget currencies, so at least one currency must lie outside that
    // set.
    EXPECT_GE(currencies.size(), 9u);
    EXPECT_TRUE(currencies.contains("CNY"));
    EXPECT_EQ(weekdays_in_widget_currencies.size(), 7u);
    EXPECT_TRUE(all_day);
    EXPECT_TRUE(tentative);
    EXPECT_TRUE(revised);
    EXPECT_TRUE(figures_without_forecast);
    for (const char unit : {'%', 'K', 'M', 'B'}) {
        EXPECT_TRUE(units.contains(unit)) << unit;
    }
}

TEST(SampleEvents, ActualsAreShownOnlyOnceReleased) {
    // The Wednesday of the Monday to Friday span below, which leaves two past days, two coming
    // days and one split at noon.
    const auto today = ymd(2026, 1, 7);
    for (const auto& event :
         tidewell::sample::sample_events({ymd(2026, 1, 5), ymd(2026, 1, 9)}, today)) {
        // A release without figures, such as a holiday, must leave all three texts blank whatever
        // its day, so the rule below does not apply to it.
        if (event.release->figures == nullptr) {
            EXPECT_TRUE(event.actual.empty() && event.forecast.empty() && event.previous.empty());
            continue;
        }
        // A past day counts as released for any kind of time. On the day itself only a release
        // with a clock time before 12:00 does, so one at 10:30 shows its actual, while one at
        // exactly noon or a tentative one does not.
        const bool released = sys_days{event.day} < sys_days{today} ||
                              (event.day == today &&
                               event.release->time_kind == tidewell::sample::TimeKind::at_time &&
                               event.release->time_of_day < hours{12});
        EXPECT_EQ(!event.actual.empty(), released) << event.release->title;
    }
}

// A day's figures do not change with the day the page is generated on, once it has passed.
TEST(SamplePages, PastDaysReadTheSameWhateverToday) {
    const DaySpan week{ymd(2026, 1, 4), ymd(2026, 1, 10)};
    // Both values of today lie after the week, so the two pages must match to the byte.
    EXPECT_EQ(tidewell::sample::calendar_site_page(week, ymd(2026, 2, 1)),
              tidewell::sample::calendar_site_page(week, ymd(2026, 6, 30)));
    EXPECT_EQ(tidewell::sample::widget_page(week, ymd(2026, 2, 1), false),
              tidewell::sample::widget_page(week, ymd(2026, 6, 30), false));
    // On the week's first day later figures are still out of sight, so the pages must differ.
    // Without this check a generator that ignored today would pass.
    EXPECT_NE(tidewell::sample::calendar_site_page(week, ymd(2026, 1, 4)),
              tidewell::sample::calendar_site_page(week, ymd(2026, 2, 1)));
}

TEST(CalendarSitePage, ShowsTheDateOnADaysFirstRowAndTheTimeOnlyWhereItChanges) {
    // 2 January 2026 is the first Friday: three releases at 8:30am.
    const DaySpan days{ymd(2026, 1, 1), ymd(2026, 1, 3)};
    // Today is later than the whole span, so none of these days is still to come.
    const auto events = tidewell::sample::sample_events(days, ymd(2026, 1, 10));
    const std::string markup = tidewell::sample::calendar_site_page(days, ymd(2026, 1, 10));
    const base::html::Document page(markup);

    ASSERT_TRUE(page.body());
    // The position of the sections matters: the sidebar comes first and the table is looked up in
    // the second.
    const auto sections = page.body()->descendants("section");
    ASSERT_GE(sections.size(), 2u);
    EXPECT_TRUE(sections[0].has_class("sidebar"));
    const auto table = sections[1].first_descendant("table", "calendar__table");
    ASSERT_TRUE(table);

    std::size_t event_index = 0;
    std::size_t breakers = 0;
    std::string previous_time;
    // Walks the table rows and the events side by side. Breakers are tested first, so a row with
    // both classes would count as a breaker and not use up an event; rows of neither class are
    // passed over.
    for (const auto& row : table->descendants("tr")) {
        if (row.has_class("calendar__row--day-breaker")) {
            ++breakers;
            continue;
        }
        if (!row.has_class("calendar__row")) {
            continue;
        }
        // A surplus row must end the test here, before it is used to index past the last event.
        ASSERT_LT(event_index, events.size());
        const auto& event = events[event_index];
        // Index 0 is tested first because it has no event before it to compare with.
        const bool first_of_day = event_index == 0 || events[event_index - 1].day != event.day;
        const auto date_cell = row.first_descendant("td", "calendar__date");
        EXPECT_EQ(date_cell.has_value(), first_of_day) << event.release->title;
        const auto time = row.first_descendant("td", "calendar__time")->stripped_text();
        // A new day must state its time again, even if the clock time has not changed since the
        // row above.
        if (first_of_day) {
            EXPECT_FALSE(time.empty());
        }
        // A blank cell means the same time as the row above, so previous_time stays as it was. Of
        // three releases at 8:30am the first shows the time and the next two are blank. The value
        // also carries over from day to day, so the chosen days must not open with the time last
        // shown on the day before.
        if (!time.empty()) {
            EXPECT_NE(time, previous_time) << event.release->title;
            previous_time = time;
        }
        EXPECT_EQ(row.first_descendant("span", "calendar__event-title")->stripped_text(),
                  event.release->title);
        ++event_index;
    }
    // The loop cannot notice events missing from the end of the table; this count does. There is
    // one breaker for each of the three days.
    EXPECT_EQ(event_index, events.size());
    EXPECT_EQ(breakers, 3u);
}

// Views of more than one day draw the first 20 event rows, as browsers leave them; the state
// script in the head lists every event, with the drawn rows' ids.
TEST(CalendarSitePage, LongViewsDrawTwentyRowsAndListEveryEventInTheState) {
    struct ViewCase {
        DaySpan days;
        std::size_t drawn;
    };
    const ViewCase cases[] = {{{ymd(2026, 1, 1), ymd(2026, 1, 31)}, 20},
                              {{ymd(2026, 1, 2), ymd(2026, 1, 2)}, 0}};
    for (const auto& [days, drawn_limit] : cases) {
        const auto events = tidewell::sample::sample_events(days, ymd(2026, 1, 10));
        const std::string markup = tidewell::sample::calendar_site_page(days, ymd(2026, 1, 10));
        const base::html::Document page(markup);
        std::vector<std::string> drawn_ids;
        std::size_t blank = 0;
        for (const auto& row : page.descendants("tr")) {
            // A drawn row carries its event's id, while an undrawn one is kept as a row with a
            // blank cell. Other rows, such as day breakers, fall in neither group.
            if (const auto id = row.attribute("data-event-id")) {
                drawn_ids.emplace_back(*id);
            } else if (row.first_descendant("td", "calendar__cell--blank")) {
                ++blank;
            }
        }
        // 0: a one-day view draws all its events.
        const std::size_t drawn = drawn_limit == 0 ? events.size() : drawn_limit;
        // For the month this makes sure that there are more than 20 events, so the limit really
        // cuts something off. For the single day the limit is 0, and it makes sure that there is
        // at least one event.
        ASSERT_GT(events.size(), drawn_limit);
        ASSERT_EQ(drawn_ids.size(), drawn);
        EXPECT_EQ(blank, events.size() - drawn);

        const auto head = page.first_descendant("head");
        ASSERT_TRUE(head);
        // The head also holds the settings script that states the zone.
        std::vector<orrery::calendar_state::State> states;
        for (const auto& script : head->descendants("script")) {
            for (auto& state : orrery::calendar_state::read_states(script.full_text())) {
                states.push_back(std::move(state));
            }
        }
        // Scripts without a state must add nothing, so the whole head gives one state, and
        // states[0] below is valid.
        ASSERT_EQ(states.size(), 1u);
        std::vector<std::string> names;
        std::vector<std::string> ids;
        for (const auto& day : states[0]) {
            for (const auto& event : day.events) {
                names.push_back(event.name);
                // A missing id becomes an empty text, which keeps ids in step with names and the
                // events.
                ids.push_back(event.id.value_or(""));
            }
        }
        ASSERT_EQ(names.size(), events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(names[i], events[i].release->title);
        }
        // Only the ids of the drawn rows are compared, in order: the first 20 for the month, all
        // of them for the single day. The slice stays in range because ids has one entry for each
        // event and at least drawn events exist.
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(drawn)),
                  drawn_ids);
    }
}

TEST(WidgetPage, HeadsEachDayAndAddsVolatilityOnlyWhenAsked) {
    const DaySpan days{ymd(2026, 1, 5), ymd(2026, 1, 6)};
    for (const bool volatility : {false, true}) {
        const std::string markup = tidewell::sample::widget_page(days, ymd(2026, 1, 5), volatility);
        const base::html::Document page(markup);
        std::vector<std::string> headings;
        for (const auto& cell : page.descendants("td")) {
            if (cell.has_class("fxst-td-date")) {
                headings.push_back(cell.stripped_text());
            }
        }
        // One heading a day, in date order, with the day padded to two digits and no year.
        EXPECT_EQ(headings, (std::vector<std::string>{"Monday, Jan 05", "Tuesday, Jan 06"}));
        EXPECT_EQ(page.first_descendant("td", "fxst-td-vol").has_value(), volatility);
        const auto flag = page.first_descendant("b", "fxst-flag");
        ASSERT_TRUE(flag);
        // A missing title and an empty one both fail here, since attribute_or turns the first into
        // the second.
        EXPECT_FALSE(flag->attribute_or("title", "").empty());
    }
}

} // namespace
