/*
 * Feeds small widget pages straight to Quillon::process and compares the records that come back,
 * with no service involved. A heading row sets the date for the event rows below it, an event row
 * adds its time, and the year comes from the pinned clock or from a WidgetYearRule. An EventCells
 * left as it is makes a complete USD row at 14:30, so a test changes just the cells it is about.
 * Where console lines are checked, the ConsoleCapture has to exist before process is called.
 */
#include "base/clock.hpp"
#include "quillon/quillon.hpp"
#include "support/console_capture.hpp"
#include "widget_page.hpp"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using namespace std::chrono;
using test::event_row;
using test::EventCells;
using test::heading_row;
using test::widget_page;
using tidewell::test::ConsoleCapture;

// One client shared by the tests, built on first use. It is const, so no test can change its
// currency choice for the others; it stays with the eight majors.
const Quillon& client() {
    static const Quillon instance("key");
    return instance;
}

// An empty string makes an empty time cell, while nullopt leaves the cell out of the row. The
// other cells keep their defaults.
EventCells with_time(std::optional<std::string> time) {
    EventCells cells;
    cells.time = std::move(time);
    return cells;
}

// As with the time, nullopt leaves the cell out. A row without a readable currency gives no
// record.
EventCells with_currency(std::optional<std::string> currency) {
    EventCells cells;
    cells.currency = std::move(currency);
    return cells;
}

// The second row strays from the defaults in its text cells: a lone no-break space must give an
// empty actual, " 1.2% " must lose its blanks, the revised previous must lose its markup, and 8:30
// must be written as 08:30.
TEST(WidgetParser, ReadsEveryListedEventUnderItsDateHeading) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    ConsoleCapture console;
    EventCells claims;
    claims.time = "8:30";
    claims.currency = "EUR";
    claims.country = "European Monetary Union";
    claims.country_code = "EMU";
    claims.event = "ECB <i>Press</i> Conference";
    claims.actual = "&nbsp;";
    claims.consensus = " 1.2% ";
    claims.previous = "<span class=\"fxst-revised\">0.9%</span>";
    claims.volatility = "<span class=\"fxst-i-vol\">1</span>";

    const auto records = client().process(widget_page({
        heading_row("Monday, Jan 05"),
        event_row(EventCells{}),
        heading_row("Tuesday, Jan 06"),
        event_row(claims),
    }));

    const std::vector<WidgetRecord> expected = {
        {"2026.01.05 14:30:00", "USD", "United States", "US", "Nonfarm Payrolls", "256K", "160K",
         "212K", false, "High", "", "/event/e1"},
        // Stripped text trims each text piece and joins them with nothing between.
        {"2026.01.06 08:30:00", "EUR", "European Monetary Union", "EMU", "ECBPressConference", "",
         "1.2%", "0.9%", false, "Low", "", "/event/e1"},
    };
    EXPECT_EQ(records, expected);
    EXPECT_EQ(console.lines(), std::vector<std::string>{});
}

// A row above the first heading is kept, just without a date. A heading of blanks sets no date
// either, so the second row stays undated although "n/a" would otherwise give midnight. With no
// date text there is nothing to read, hence no console line.
TEST(WidgetParser, EventsBeforeAnyHeadingHaveNoDateAndNoComplaint) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    ConsoleCapture console;
    const auto records = client().process(widget_page({
        event_row(EventCells{}),
        heading_row("   "),
        event_row(with_time("n/a")),
        heading_row("Monday, Jan 05"),
        event_row(EventCells{}),
    }));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].date, "");
    EXPECT_EQ(records[0].event, "Nonfarm Payrolls");
    EXPECT_EQ(records[1].date, "");
    EXPECT_EQ(records[2].date, "2026.01.05 14:30:00");
    EXPECT_TRUE(console.lines().empty()) << console.joined();
}

// A date cell inside an event row counts for that row and for those after it. The page goes from 5
// January to the 7th through the first event's own cell, stays there through the blank cell, and
// moves to the 9th through the cell in the nested table.
TEST(WidgetParser, DateCellsMoveTheDateOnEveryRowAndEmptyOnesKeepIt) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    EventCells own_date;
    own_date.date_cell = "Wednesday, Jan 07";
    EventCells empty_date;
    empty_date.date_cell = "&nbsp;";
    const auto records = client().process(widget_page({
        heading_row("Monday, Jan 05"),
        event_row(own_date),
        event_row(empty_date),
        // A date heading inside a row that is not an event row still counts.
        "<tr class=\"fxst-other\"><td><table><tr><td class=\"fxst-td-date\">Friday, Jan 09"
        "</td></tr></table></td></tr>",
        event_row(EventCells{}),
    }));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].date, "2026.01.07 14:30:00");
    EXPECT_EQ(records[1].date, "2026.01.07 14:30:00");
    EXPECT_EQ(records[2].date, "2026.01.09 14:30:00");
}

// The expected date alone can't tell a whole-day event from one at midnight, so the untimed mark
// is checked beside it.
struct TimeCase {
    std::string label;
    std::optional<std::string> time_cell;
    std::string date;
    bool untimed; // the widget gave no time
};

class WidgetParserTime : public testing::TestWithParam<TimeCase> {};

// A missing or whole-day time is normal widget content, so it must not be reported on the console
// the way an unreadable time is.
TEST_P(WidgetParserTime, WholeDayTimesGiveMidnightMarkedUntimed) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    ConsoleCapture console;
    const auto records = client().process(
        widget_page({heading_row("Monday, Jan 06"), event_row(with_time(GetParam().time_cell))}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, GetParam().date);
    EXPECT_EQ(records[0].untimed, GetParam().untimed);
    EXPECT_TRUE(console.lines().empty()) << console.joined();
}

// "n/a" and "24h" in either case, a blank cell and a missing cell all give midnight with the mark.
// "00:00" gives the same date without it, because the widget did state a time. Blanks and markup
// around 9:05 are dropped before it is read.
INSTANTIATE_TEST_SUITE_P(
    Times, WidgetParserTime,
    testing::Values(TimeCase{"lower_na", "n/a", "2026.01.06 00:00:00", true},
                    TimeCase{"upper_na", "N/A", "2026.01.06 00:00:00", true},
                    TimeCase{"lower_24h", "24h", "2026.01.06 00:00:00", true},
                    TimeCase{"upper_24h", "24H", "2026.01.06 00:00:00", true},
                    TimeCase{"empty_cell", "", "2026.01.06 00:00:00", true},
                    TimeCase{"no_break_space_only", "&nbsp;", "2026.01.06 00:00:00", true},
                    TimeCase{"missing_cell", std::nullopt, "2026.01.06 00:00:00", true},
                    TimeCase{"padded", " <span>9:05</span> ", "2026.01.06 09:05:00", false},
                    TimeCase{"clock_time", "23:59", "2026.01.06 23:59:00", false},
                    TimeCase{"midnight", "00:00", "2026.01.06 00:00:00", false}),
    [](const auto& case_info) { return case_info.param.label; });

// The console shows the heading and the time joined by one blank, which is the text that could not
// be read.
struct UnreadableCase {
    std::string label;
    int year;
    std::string heading;
    std::string time;
    std::string datetime; // as it appears in the console line
};

class WidgetParserUnreadable : public testing::TestWithParam<UnreadableCase> {};

// An unreadable date costs the record its date and nothing else: the event and its figures are
// still there, and exactly one line is printed.
TEST_P(WidgetParserUnreadable, KeepsTheRecordWithoutADate) {
    const UnreadableCase& c = GetParam();
    const base::clock::ScopedFixedTime now(std::chrono::year{c.year} / May / 2);
    ConsoleCapture console;
    const auto records =
        client().process(widget_page({heading_row(c.heading), event_row(with_time(c.time))}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, "");
    EXPECT_EQ(records[0].event, "Nonfarm Payrolls");
    EXPECT_EQ(records[0].actual, "256K");
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "Error parsing datetime: " + c.datetime + ", ";
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
    // Something must follow the prefix, so the line also gives a reason; its wording is left open.
    EXPECT_GT(lines[0].size(), prefix.size());
}

// In the leap day case the cell says "24h" but the console line says 00:00, as whole-day times are
// turned into midnight before the text is read. A heading that carries its own year does not fit
// the pattern either.
INSTANTIATE_TEST_SUITE_P(
    Texts, WidgetParserUnreadable,
    testing::Values(UnreadableCase{"word_as_time", 2026, "Monday, Jan 06", "Tentative",
                                   "Monday, Jan 06 Tentative"},
                    // 2025, 2026 and 2027 are all common years.
                    UnreadableCase{"leap_day_far_from_leap_years", 2026, "Monday, Feb 29", "24h",
                                   "Monday, Feb 29 00:00"},
                    UnreadableCase{"abbreviated_weekday", 2026, "Mon, Jan 06", "10:00",
                                   "Mon, Jan 06 10:00"},
                    UnreadableCase{"heading_with_year", 2026, "Monday, Jan 06 2026", "10:00",
                                   "Monday, Jan 06 2026 10:00"}),
    [](const auto& case_info) { return case_info.param.label; });

// The page gives no year, so the one that puts the day closest to today is taken. The weekday
// plays no part: "Thursday, Dec 31" becomes 2027, when that day is a Friday.
TEST(WidgetParser, DatesTakeTheYearNearestToToday) {
    ConsoleCapture console;
    {
        // The braces end this pinned time before the next block sets its own. On 2 January 2028,
        // 31 December is 2 days back in 2027 but 364 days ahead in 2028.
        const base::clock::ScopedFixedTime now(2028y / January / 2);
        const auto records = client().process(
            widget_page({heading_row("Thursday, Dec 31"), event_row(with_time("22:15")),
                         heading_row("Sunday, Jan 02"), event_row(with_time("n/a")),
                         heading_row("Tuesday, Feb 29"), event_row(with_time("7:00"))}));
        ASSERT_EQ(records.size(), 3u);
        // A row of the year that just ended keeps that year.
        EXPECT_EQ(records[0].date, "2027.12.31 22:15:00");
        EXPECT_EQ(records[1].date, "2028.01.02 00:00:00");
        EXPECT_EQ(records[2].date, "2028.02.29 07:00:00");
    }
    {
        // Days of the coming year on a page read in December.
        const base::clock::ScopedFixedTime now(2026y / December / 28);
        const auto records = client().process(
            widget_page({heading_row("Monday, Dec 28"), event_row(with_time("10:00")),
                         heading_row("Friday, Jan 01"), event_row(with_time("8:30")),
                         heading_row("Saturday, Jan 02"), event_row(with_time("24H"))}));
        ASSERT_EQ(records.size(), 3u);
        // On 28 December 2026, 1 January is 4 days ahead in 2027 but 361 days back in 2026, so the
        // rows after this one move into the new year.
        EXPECT_EQ(records[0].date, "2026.12.28 10:00:00");
        EXPECT_EQ(records[1].date, "2027.01.01 08:30:00");
        EXPECT_EQ(records[2].date, "2027.01.02 00:00:00");
    }
    // The capture was made outside both blocks, so this covers both pages.
    EXPECT_TRUE(console.lines().empty()) << console.joined();
}

// Three uses of a rule: a window just ahead of today, one that spans two years, and one that lies
// in the past. In each the window passed to process settles the year.
TEST(WidgetParser, DatesTakeTheYearTheRuleGivesThem) {
    const base::clock::ScopedFixedTime now(2026y / December / 16);
    const auto page = widget_page({heading_row("Thursday, Dec 31"), event_row(with_time("22:00")),
                                   heading_row("Friday, Jan 01"), event_row(with_time("n/a")),
                                   heading_row("Monday, Jan 04"), event_row(with_time("8:30"))});
    const auto in_window =
        client().process(page, WidgetYearRule::within(2027y / January / 1, 2027y / January / 4));
    std::vector<std::string> dates;
    for (const auto& record : in_window) {
        dates.push_back(record.date);
    }
    // 31 December lies one day before the window starts and gets 2026, since in 2027 it would be
    // 361 days past the window's end. A row outside the window is still kept and dated.
    EXPECT_EQ(dates, (std::vector<std::string>{"2026.12.31 22:00:00", "2027.01.01 00:00:00",
                                               "2027.01.04 08:30:00"}));

    // A window longer than a year holds each day twice: the page's order tells them apart.
    const auto long_window = client().process(
        widget_page({heading_row("Monday, Jan 05"), event_row(with_time("9:00")),
                     heading_row("Friday, Dec 31"), event_row(with_time("9:00")),
                     heading_row("Tuesday, Jan 05"), event_row(with_time("9:00"))}),
        WidgetYearRule::within(2026y / January / 1, 2027y / December / 31));
    ASSERT_EQ(long_window.size(), 3u);
    // Both 5 January 2026 and 5 January 2027 lie in the window. The first row takes the earlier
    // one, 31 December follows in 2026, and the next 5 January must then be 2027 for the dates to
    // keep rising down the page.
    EXPECT_EQ(long_window[0].date, "2026.01.05 09:00:00");
    EXPECT_EQ(long_window[1].date, "2026.12.31 09:00:00");
    EXPECT_EQ(long_window[2].date, "2027.01.05 09:00:00");

    // A window long past decides over today, near which there is no leap year.
    const auto leap_page =
        widget_page({heading_row("Thursday, Feb 29"), event_row(with_time("10:00"))});
    const auto past = client().process(
        leap_page, WidgetYearRule::within(2024y / February / 28, 2024y / March / 1));
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].date, "2024.02.29 10:00:00");
    // Made after the call with the past window, so the single line counted below belongs to the
    // call without a rule.
    ConsoleCapture console;
    const auto near_today = client().process(leap_page);
    ASSERT_EQ(near_today.size(), 1u);
    // Without the window the years around December 2026 are tried, and 2025, 2026 and 2027 have no
    // 29 February. The record stays, undated.
    EXPECT_EQ(near_today[0].date, "");
    EXPECT_EQ(console.lines().size(), 1u) << console.joined();
}

// One cell is judged under two settings. The two expected values differ for a currency that is
// well formed but not among the eight majors, such as BRL.
struct CurrencyCase {
    std::optional<std::string> cell;
    std::optional<std::string> kept_as;       // the eight majors; nullopt: no record
    std::optional<std::string> kept_by_every; // every currency the widget lists
};

class WidgetParserCurrency : public testing::TestWithParam<CurrencyCase> {};

// The same page goes through two clients, so a difference between their results can come from the
// currency setting alone.
TEST_P(WidgetParserCurrency, KeepsTheChosenCodesExactly) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    const auto page =
        widget_page({heading_row("Monday, Jan 05"), event_row(with_currency(GetParam().cell))});
    // A client of its own, because the shared one is const and must keep to the majors.
    Quillon every("key");
    every.all_currencies(true);
    using Choice = std::pair<const Quillon*, std::optional<std::string>>;
    for (const auto& [chooser, expected] :
         {Choice{&client(), GetParam().kept_as}, Choice{&every, GetParam().kept_by_every}}) {
        const auto records = chooser->process(page);
        if (expected) {
            // The flag is printed on failure to show which of the two clients went wrong.
            ASSERT_EQ(records.size(), 1u) << chooser->all_currencies();
            EXPECT_EQ(records[0].currency, *expected);
        } else {
            EXPECT_TRUE(records.empty()) << chooser->all_currencies();
        }
    }
}

// Blanks and markup around a code are dropped, and then it must match exactly. Lower or mixed
// case, a blank inside, a digit, bytes outside ASCII and lengths other than three are refused even
// when all currencies are wanted. No naming function is given, so these tests are numbered by
// their place in the list.
INSTANTIATE_TEST_SUITE_P(
    Codes, WidgetParserCurrency,
    testing::Values(CurrencyCase{"USD", "USD", "USD"}, CurrencyCase{"EUR", "EUR", "EUR"},
                    CurrencyCase{"GBP", "GBP", "GBP"}, CurrencyCase{"JPY", "JPY", "JPY"},
                    CurrencyCase{"AUD", "AUD", "AUD"}, CurrencyCase{"CAD", "CAD", "CAD"},
                    CurrencyCase{"CHF", "CHF", "CHF"}, CurrencyCase{"NZD", "NZD", "NZD"},
                    CurrencyCase{"&nbsp;NZD <span></span>", "NZD", "NZD"},
                    CurrencyCase{"BRL", std::nullopt, "BRL"},
                    CurrencyCase{"CNY", std::nullopt, "CNY"},
                    CurrencyCase{" <span>ZAR</span> ", std::nullopt, "ZAR"},
                    CurrencyCase{"usd", std::nullopt, std::nullopt},
                    CurrencyCase{"Usd", std::nullopt, std::nullopt},
                    CurrencyCase{"brl", std::nullopt, std::nullopt},
                    CurrencyCase{"US D", std::nullopt, std::nullopt},
                    CurrencyCase{"USDT", std::nullopt, std::nullopt},
                    CurrencyCase{"EU", std::nullopt, std::nullopt},
                    CurrencyCase{"U5D", std::nullopt, std::nullopt},
                    CurrencyCase{"\xC3\x84UD", std::nullopt, std::nullopt},
                    CurrencyCase{"", std::nullopt, std::nullopt},
                    CurrencyCase{"&nbsp;", std::nullopt, std::nullopt},
                    CurrencyCase{std::nullopt, std::nullopt, std::nullopt}));

// The class attribute is taken as a list of words split at blanks or tabs, and one word must equal
// "fxit-eventrow" in that exact case. "fxit-eventrow-odd" alone is not enough, though the default
// row carries it next to the real one.
TEST(WidgetParser, EventRowsAreKnownByTheirOwnClassList) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    auto row_with_class = [](std::string row_class) {
        EventCells cells;
        // The class doubles as the event's name, so the records show which classes were accepted.
        // The copy has to come before the move on the next line, which leaves row_class without a
        // dependable value.
        cells.event = row_class;
        cells.row_class = std::move(row_class);
        return event_row(cells);
    };
    const auto records = client().process(widget_page({
        heading_row("Monday, Jan 05"),
        row_with_class("fxit-eventrow"),
        row_with_class("first fxit-eventrow\tlast"),
        row_with_class("fxst-eventrow"),
        row_with_class("fxit-eventrow-odd"),
        row_with_class("FXIT-EVENTROW"),
        // The class of an enclosing element does not make its rows event rows.
        "<tr class=\"fxit-eventrow\"><td><table><tr class=\"inner\"><td "
        "class=\"fxst-td-currency\">USD</td></tr></table></td></tr>",
    }));
    // Comparing the names as a list checks the number of records and their order as well. The
    // nested inner row adds no record of its own.
    std::vector<std::string> events;
    for (const auto& record : records) {
        events.push_back(record.event);
    }
    // The last outer row is an event row itself and reads the currency cell below it.
    EXPECT_EQ(events, (std::vector<std::string>{"fxit-eventrow", "first fxit-eventrow\tlast", ""}));
}

// A missing cell empties its own field and leaves the rest of the record alone. The currency is
// the exception, as a row without it is dropped, so even the barest row here has one.
TEST(WidgetParser, MissingCellsGiveEmptyText) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    EventCells no_flag;
    no_flag.country_code = std::nullopt;
    no_flag.event = std::nullopt;
    EventCells untitled_flag;
    untitled_flag.country = std::nullopt;
    const auto records = client().process(
        widget_page({heading_row("Monday, Jan 05"), event_row(no_flag), event_row(untitled_flag),
                     "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-currency\">JPY</td></tr>"}));
    // Members left off the end of a row in this list take their defaults. The first record has no
    // link and so no indicator, the second has a country code but no name because the flag lacks a
    // title, and the third has no time cell, which gives midnight and the untimed mark.
    const std::vector<WidgetRecord> expected = {
        {"2026.01.05 14:30:00", "USD", "", "", "", "256K", "160K", "212K", false, "High"},
        {"2026.01.05 14:30:00", "USD", "", "US", "Nonfarm Payrolls", "256K", "160K", "212K", false,
         "High", "", "/event/e1"},
        {"2026.01.05 00:00:00", "JPY", "", "", "", "", "", "", true},
    };
    EXPECT_EQ(records, expected);
}

// The address of the event link serves as the indicator's id. The event text does not depend on it
// and must be there even when the id is empty.
TEST(WidgetParser, TheEventLinkNamesTheIndicator) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    struct Case {
        std::optional<std::string> href;
        std::string indicator_id;
    };
    // Blanks around the address are trimmed and it is cut at the question mark, so the query and
    // the fragment are gone and the id ends in "7c4e". An address that is just a fragment, is
    // empty, or starts with the javascript scheme in any case names no indicator and gives an
    // empty id.
    const std::vector<Case> cases = {
        {"/event/e1", "/event/e1"},
        {" https://www.fxstreet.com/economic-calendar/event/7c4e?culture=en#top ",
         "https://www.fxstreet.com/economic-calendar/event/7c4e"},
        {"#", ""},
        {"#event-7c4e", ""},
        {"", ""},
        {"JavaScript:void(0)", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EventCells cells;
        cells.event_href = c.href;
        const auto records =
            client().process(widget_page({heading_row("Monday, Jan 05"), event_row(cells)}));
        ASSERT_EQ(records.size(), 1u);
        // The placeholder keeps a link without an address apart from one with an empty address in
        // the failure text.
        EXPECT_EQ(records[0].indicator_id, c.indicator_id) << c.href.value_or("<none>");
        EXPECT_EQ(records[0].event, "Nonfarm Payrolls");
    }
}

// The cell text is placed inside the volatility cell as markup, so a case can put the level in the
// text, in an attribute, or leave it out.
struct ImpactCase {
    std::string label;
    std::optional<std::string> cell; // the volatility cell's content; nullopt: no cell
    std::string impact;
};

class WidgetParserImpact : public testing::TestWithParam<ImpactCase> {};

// Levels 3, 2 and 1 become "High", "Medium" and "Low". The outcome is checked too, to show that
// the volatility cell does not feed it.
TEST_P(WidgetParserImpact, ReadsTheVolatilityLevelAsTheImpact) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    EventCells cells;
    cells.volatility = GetParam().cell;
    const auto records =
        client().process(widget_page({heading_row("Monday, Jan 05"), event_row(cells)}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].impact, GetParam().impact);
    EXPECT_EQ(records[0].outcome, "");
}

// The text is looked at first and the data-volatility attribute when the text is empty: 1 in the
// text beats 3 in the attribute. The text must hold a single number from 1 to 3, so "Vol. 3"
// counts while "1-3", 0 and 4 give no impact. A 3 in a class name or the word "High" is not taken
// as a level.
INSTANTIATE_TEST_SUITE_P(
    Cells, WidgetParserImpact,
    testing::Values(
        ImpactCase{"three_in_marker", "<span class=\"fxst-i-vol\">3</span>", "High"},
        ImpactCase{"two_in_marker", "<span class=\"fxst-i-vol\">2</span>", "Medium"},
        ImpactCase{"one_in_marker", "<span class=\"fxst-i-vol\"> 1 </span>", "Low"},
        ImpactCase{"bare_number", "&nbsp;2&nbsp;", "Medium"},
        ImpactCase{"number_with_words", "<span class=\"fxst-i-vol\">Vol. 3</span>", "High"},
        ImpactCase{"level_in_attribute", "<span class=\"fxst-i-vol\" data-volatility=\"2\"></span>",
                   "Medium"},
        ImpactCase{"text_decides_over_attribute",
                   "<span class=\"fxst-i-vol\" data-volatility=\"3\">1</span>", "Low"},
        ImpactCase{"zero", "<span class=\"fxst-i-vol\">0</span>", ""},
        ImpactCase{"four", "<span class=\"fxst-i-vol\">4</span>", ""},
        ImpactCase{"two_numbers", "<span class=\"fxst-i-vol\">1-3</span>", ""},
        ImpactCase{"words_only", "<span class=\"fxst-vol fxst-vol-3\">High</span>", ""},
        ImpactCase{"attribute_out_of_range",
                   "<span class=\"fxst-i-vol\" data-volatility=\"5\"></span>", ""},
        ImpactCase{"empty_cell", "", ""}, ImpactCase{"no_cell", std::nullopt, ""}),
    [](const auto& case_info) { return case_info.param.label; });

// The mark can sit in three places: a class of the actual cell, a class of an element inside that
// cell, or an attribute of the row.
struct OutcomeCase {
    std::string label;
    std::string actual_class;
    std::string actual;
    std::string row_attributes;
    std::string outcome;
};

class WidgetParserOutcome : public testing::TestWithParam<OutcomeCase> {};

// The default row has an actual above its consensus, so an outcome worked out from the figures
// would show up in the unmarked case.
TEST_P(WidgetParserOutcome, ReadsOnlyTheWidgetsOwnMark) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    const OutcomeCase& c = GetParam();
    EventCells cells;
    cells.actual_class = c.actual_class;
    cells.actual = c.actual;
    cells.row_attributes = c.row_attributes;
    const auto records =
        client().process(widget_page({heading_row("Monday, Jan 05"), event_row(cells)}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, c.outcome);
}

// "better" and "positive" give "better", "worse" and "negative" give "worse", with or without a
// prefix and, as "Negative" shows, without regard to case. Marks in the cell that disagree cancel
// out to an empty outcome. The row's data-outcome is used when the cell has no mark, so a cell
// marked worse wins over a row marked better, and a value such as "neutral" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Marks, WidgetParserOutcome,
    testing::Values(
        // 256K against a consensus of 160K: the figures alone never give an outcome.
        OutcomeCase{"unmarked", "", "256K", "", ""},
        OutcomeCase{"better_class", "fxst-better", "256K", "", "better"},
        OutcomeCase{"positive_class", "fxst-positive", "256K", "", "better"},
        OutcomeCase{"worse_class", "fxst-worse", "256K", "", "worse"},
        OutcomeCase{"negative_class", "Negative", "256K", "", "worse"},
        OutcomeCase{"marked_span", "", "<span class=\"fxst-act-worse\">256K</span>", "", "worse"},
        OutcomeCase{"both_ways", "fxst-better", "<span class=\"worse\">256K</span>", "", ""},
        OutcomeCase{"row_attribute", "", "256K", "data-outcome=\"better\"", "better"},
        OutcomeCase{"row_attribute_negative", "", "256K", "data-outcome=\"negative\"", "worse"},
        OutcomeCase{"cell_decides_over_row", "fxst-worse", "256K", "data-outcome=\"better\"",
                    "worse"},
        OutcomeCase{"other_row_attribute", "", "256K", "data-outcome=\"neutral\"", ""},
        // Only the row's outcome attribute is read.
        OutcomeCase{"other_row_attribute_name", "", "256K", "data-trend=\"better\"", ""}),
    [](const auto& case_info) { return case_info.param.label; });

// Covers an empty page, a page without a table, a tag cut off in the middle, and bytes that are
// not valid UTF-8. None of them may throw or give a record. The clock is not pinned because no
// date is read.
TEST(WidgetParser, PagesWithoutRowsGiveNothing) {
    for (const std::string page :
         {"", "<html><body><p>Service unavailable</p></body></html>", "<tr", "\xff\xfe<td>"}) {
        EXPECT_TRUE(client().process(page).empty()) << page;
    }
}

// A new cell or row ends the open one, and the end of the text ends the last, so both rows are
// found. Class values count whether they stand in single quotes or in none.
TEST(WidgetParser, ImperfectMarkupIsReadAsFarAsItGoes) {
    const base::clock::ScopedFixedTime now(2026y / March / 10);
    // Unclosed cells and rows, as a truncated page might hold them.
    const std::string page = "<table><tr><td class=fxst-td-date>Monday, Jan 05"
                             "<tr class='fxit-eventrow'><td class=fxst-td-time>10:00"
                             "<td class=fxst-td-currency>CAD<td class=fxst-td-act>1.5%"
                             "<tr class='fxit-eventrow'><td class=fxst-td-currency>CHF";
    // The heading's date carries over to both rows. The first takes 10:00 from its own cell; the
    // second has no time cell, so it gets midnight and the untimed mark and does not inherit the
    // time above it.
    const auto records = client().process(page);
    const std::vector<WidgetRecord> expected = {
        {"2026.01.05 10:00:00", "CAD", "", "", "", "1.5%", "", ""},
        {"2026.01.05 00:00:00", "CHF", "", "", "", "", "", "", true},
    };
    EXPECT_EQ(records, expected);
}

} // namespace
} // namespace quillon
