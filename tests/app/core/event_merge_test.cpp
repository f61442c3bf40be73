/*
 * Exercises the pairing of event rows from two calendars, a site and a widget, and their merging
 * into one ordered list. Short literals become full rows through the helpers, then go to
 * pair_rows, which answers index pairs, or to merge_sources, which answers the merged rows. Rows
 * pair when the currency is the same, the moments are at most a minute apart and the names are
 * close. A merged row keeps the site's wording and takes from the widget what the site lacks;
 * unpaired rows stay, marked with their source.
 */
#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/indicator_identity.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// On this date New York is four hours behind London, not the usual five: American clocks have
// moved to summer time and British ones have not. The cases that set 12:30 in London against
// 8:30am in New York rest on that, so a date in April would break them.
constexpr CalendarDate MAR_12 = 2026y / March / 12;
constexpr CalendarDate MAR_13 = 2026y / March / 13;

// A row as a calendar gives it. The site writes "8:30am" in New York; the widget "08:30:00"
// in the zone it was asked for, and "00:00:00" with `untimed` for an event without a time.
struct Row {
    std::string_view event;
    std::string_view time;
    std::string_view zone = "America/New_York";
    std::string_view currency = "USD";
    CalendarDate day = MAR_12;
    bool untimed = false;
};

EventRow make(const Row& given) {
    EventRow row;
    row.event = given.event;
    row.time = given.time;
    row.time_zone = given.zone;
    row.currency = given.currency;
    // The day is held twice, as a date and as text such as 2026-03-12; both come from given.day,
    // so they cannot disagree.
    row._date = given.day;
    row.date = iso_text(given.day);
    row.untimed = given.untimed;
    return row;
}

// Keeps the order of the list, so a row's place in the braces is the index that the expected pairs
// refer to.
std::vector<EventRow> make_all(std::initializer_list<Row> rows_given) {
    std::vector<EventRow> rows;
    for (const Row& given : rows_given) {
        rows.push_back(make(given));
    }
    return rows;
}

std::vector<std::string> events_of(const std::vector<EventRow>& rows) {
    std::vector<std::string> events;
    for (const EventRow& row : rows) {
        events.push_back(row.event);
    }
    return events;
}

TEST(MergeSources, TakesRowsOfOneEventForOneRowWithTheSiteNameAndPlace) {
    struct Case {
        Row site;
        Row widget;
    };
    const Case cases[] = {
        {{"CPI m/m", "8:30am"}, {"Consumer Price Index (MoM)", "08:30:00"}},
        {{"CPI y/y", "8:30am"}, {"Consumer Price Index (YoY)", "08:30:00"}},
        {{"Unemployment Claims", "8:30am"}, {"Initial Jobless Claims", "08:30:00"}},
        {{"Non-Farm Employment Change", "8:30am"}, {"Nonfarm Payrolls", "08:30:00"}},
        {{"German ZEW Economic Sentiment", "5:00am", "America/New_York", "EUR"},
         {"ZEW Economic Sentiment", "05:00:00", "America/New_York", "EUR"}},
        {{"Flash Manufacturing PMI", "4:00am", "America/New_York", "EUR"},
         {"Manufacturing PMI", "04:00:00", "America/New_York", "EUR"}},
        {{"GDP m/m", "2:00am", "America/New_York", "GBP"},
         {"Gross Domestic Product (MoM)", "02:00:00", "America/New_York", "GBP"}},
        // A minute apart is still the same release.
        {{"Trade Balance", "8:30am"}, {"Trade Balance", "08:31:00"}},
        // The widget asked for London time: 12:30 there is 8:30am in New York that day.
        {{"Unemployment Claims", "8:30am"},
         {"Initial Jobless Claims", "12:30:00", "Europe/London"}},
        // 19:30 in New York is the next day in Tokyo.
        {{"Tokyo Core CPI y/y", "7:30pm", "America/New_York", "JPY"},
         {"Tokyo Core CPI (YoY)", "08:30:00", "Asia/Tokyo", "JPY", MAR_13}},
        // Neither has a clock time, both are written for the same date.
        {{"Bank Holiday", "All Day", "America/New_York", "GBP"},
         {"Bank Holiday", "00:00:00", "Europe/London", "GBP", MAR_12, true}},
        {{"GDT Price Index", "Tentative", "America/New_York", "NZD"},
         {"GDT Price Index", "00:00:00", "America/New_York", "NZD", MAR_12, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site.event) + " / " + std::string(c.widget.event) + " at " +
                     std::string(c.widget.time) + " " + std::string(c.widget.zone));
        const auto merged = merge_sources({make(c.site)}, {make(c.widget)});
        ASSERT_EQ(merged.size(), 1u);
        // The expected row starts as the site's, so its name, time, zone and date must survive:
        // for 8:30am against 08:31:00 the merged time stays 8:30am.
        EventRow expected = make(c.site);
        expected.sources = RowSources::both;
        expected.widget_event = c.widget.event;
        expected.widget_identity = identity_in_source(make(c.widget));
        EXPECT_EQ(merged[0], expected);
    }
}

TEST(MergeSources, KeepsRowsOfDifferentEventsApartNamingTheirSource) {
    struct Case {
        std::string_view why;
        Row site;
        Row widget;
    };
    // In the case with one clock time missing, the widget's 00:00:00 comes without `untimed` and
    // so counts as midnight, which does not match All Day.
    const Case cases[] = {
        {"other currency",
         {"Employment Change", "8:30am", "America/New_York", "CAD"},
         {"Employment Change", "08:30:00", "America/New_York", "AUD"}},
        {"two minutes apart", {"Trade Balance", "8:30am"}, {"Trade Balance", "08:32:00"}},
        {"the same clock time in another zone",
         {"Unemployment Claims", "8:30am"},
         {"Initial Jobless Claims", "08:30:00", "Europe/London"}},
        {"unrelated names", {"Trade Balance", "8:30am"}, {"Unemployment Rate", "08:30:00"}},
        {"other period", {"CPI m/m", "8:30am"}, {"Consumer Price Index (YoY)", "08:30:00"}},
        {"only one without a clock time",
         {"Bank Holiday", "All Day"},
         {"Bank Holiday", "00:00:00"}},
        {"without a clock time on other dates",
         {"Bank Holiday", "All Day"},
         {"Bank Holiday", "00:00:00", "America/New_York", "USD", MAR_13, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(pair_rows({make(c.site)}, {make(c.widget)}).empty());
        const auto merged = merge_sources({make(c.site)}, {make(c.widget)});
        ASSERT_EQ(merged.size(), 2u);
        for (const EventRow& row : merged) {
            const bool from_site = row.sources == RowSources::site;
            EXPECT_TRUE(from_site || row.sources == RowSources::widget) << label_of(row.sources);
            EXPECT_EQ(row.event, from_site ? c.site.event : c.widget.event);
            // The widget's row is rewritten in the site's zone, so New York is expected even where
            // the case gives it in London: 08:30 there becomes 04:30 in New York.
            EXPECT_EQ(row.time_zone, from_site ? c.site.zone : "America/New_York");
        }
        // Two rows from the same source would pass the loop; this makes sure there is one of each.
        EXPECT_NE(merged[0].sources, merged[1].sources);
    }
}

TEST(PairRows, PairsTheClosestNamesOneToOneWhenSeveralFitTheSameMinute) {
    struct Case {
        std::string_view why;
        std::vector<EventRow> site;
        std::vector<EventRow> widget;
        std::vector<std::pair<std::size_t, std::size_t>> pairs; // (site, widget)
    };
    const Case cases[] = {
        {"core and headline figures listed in other orders",
         make_all({{"CPI m/m", "8:30am"}, {"Core CPI m/m", "8:30am"}}),
         make_all({{"Core Consumer Price Index (MoM)", "08:30:00"},
                   {"Consumer Price Index (MoM)", "08:30:00"}}),
         {{0, 1}, {1, 0}}},
        {"three releases at once, one the widget lacks",
         make_all({{"Non-Farm Employment Change", "8:30am"},
                   {"Unemployment Rate", "8:30am"},
                   {"Average Hourly Earnings m/m", "8:30am"}}),
         make_all({{"Unemployment Rate", "08:30:00"}, {"Nonfarm Payrolls", "08:30:00"}}),
         {{0, 1}, {1, 0}}},
        {"a name left without its partner takes no other",
         make_all({{"Core CPI m/m", "8:30am"}, {"CPI m/m", "8:30am"}}),
         make_all({{"CPI m/m", "08:30:00"}}),
         {{1, 0}}},
        {"the same name twice pairs in order",
         make_all({{"Employment Change", "9:30pm"}, {"Employment Change", "9:30pm"}}),
         make_all({{"Employment Change", "21:30:00"}, {"Employment Change", "21:30:00"}}),
         {{0, 0}, {1, 1}}},
        {"the nearer release wins between equal names",
         make_all({{"Trade Balance", "8:30am"}}),
         make_all({{"Trade Balance", "08:31:00"}, {"Trade Balance", "08:30:00"}}),
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (const RowPair& pair : pair_rows(c.site, c.widget)) {
            pairs.emplace_back(pair.site, pair.widget);
        }
        // The order of the pairs counts too, by rising site index. Where the widget has a lone CPI
        // m/m, serving site rows first come, first served would hand it to Core CPI m/m at index
        // 0; the expected pair is (1, 0), the equal name.
        EXPECT_EQ(pairs, c.pairs);
        const auto merged = merge_sources(c.site, c.widget);
        // Each pair folds two rows into one and no other row is lost: with three site rows, two
        // widget rows and two pairs, 3 + 2 - 2 leaves 3.
        EXPECT_EQ(merged.size(), c.site.size() + c.widget.size() - c.pairs.size());
    }
}

TEST(MergeSources, NotesTheWidgetsActualAndConsensusWhereTheCalendarsDisagree) {
    struct Case {
        std::string_view site;
        std::string_view widget;
        std::string_view noted; // the widget's text kept beside the site's, if any
    };
    // Texts that read as numbers are compared by value: 215K is 215 times 1,000, equal to 215,000,
    // so nothing is noted. A differing text is kept exactly as the widget wrote it, including the
    // U+2212 minus sign before 1.3M.
    const Case cases[] = {
        {"0.3%", "0.3%", ""},
        {"0.3%", "0.30%", ""},    // the same number
        {"215K", "215,000", ""},  // the same number
        {"0.3%", "0.4%", "0.4%"}, // different numbers
        {"-1.2M", "\u22121.3M", "\u22121.3M"},
        {" n/a ", "n/a", ""}, // the same text once trimmed
        {"n/a", "-", "-"},    // different texts
        {"", "0.4%", ""},     // the site has none: the widget's is taken, not noted
        {"0.3%", "", ""},     // the widget has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " / " + std::string(c.widget));
        EventRow site = make({"CPI m/m", "8:30am"});
        EventRow widget = make({"CPI (MoM)", "08:30:00"});
        // The site's value goes in without a published text while the widget's goes in as
        // published, so this also covers falling back to the plain value where no published text
        // exists.
        site.actual = c.site;
        site.consensus = c.site;
        widget.published_actual = c.widget;
        widget.published_consensus = c.widget;
        const auto merged = merge_sources({site}, {widget});
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].widget_actual, c.noted);
        EXPECT_EQ(merged[0].widget_consensus, c.noted);
    }
    // The site's published text is the one compared.
    EventRow site = make({"CPI m/m", "8:30am"});
    // The plain values are both 0.3 and would count as equal; the published ones, 0.4% and 0.3%,
    // differ, so the widget's is noted.
    site.actual = "0.3";
    site.published_actual = "0.4%";
    EventRow widget = make({"CPI (MoM)", "08:30:00"});
    widget.actual = "0.3";
    widget.published_actual = "0.3%";
    EXPECT_EQ(merge_sources({site}, {widget})[0].widget_actual, "0.3%");
}

TEST(MergeSources, FillsWhatTheSiteLeavesEmptyFromTheWidgetAndKeepsTheRest) {
    EventRow widget = make({"Consumer Price Index (MoM)", "08:30:00"});
    widget.consensus = "0.2";
    widget.published_consensus = "0.2%";
    widget.previous = "0.1";
    widget.published_previous = "0.1%";
    widget.actual = "0.4";
    widget.published_actual = "0.4%";
    widget.country = "United States";
    widget.impact = Impact::high;
    widget.outcome = Outcome::better;
    widget.indicator_id = "w-cpi";

    EventRow bare_site = make({"CPI m/m", "8:30am"});
    // Starts from the widget's row because the bare site row has nothing but name, time, zone,
    // currency and day, and the last three are the same in both.
    EventRow expected = widget;
    expected.event = bare_site.event;
    expected.time = bare_site.time;
    expected.sources = RowSources::both;
    expected.widget_event = "Consumer Price Index (MoM)";
    // The identity is built from the widget's calendar id when it has one, here w-cpi, rather than
    // from its name.
    expected.widget_identity = "id w-cpi";
    EXPECT_EQ(merge_sources({bare_site}, {widget}), std::vector<EventRow>{expected});

    EventRow full_site = bare_site;
    full_site.consensus = "0.3";
    full_site.published_consensus = "0.3%";
    full_site.previous = "0.1";
    full_site.published_previous = "0.1%";
    // No published text goes with this value, and the expected row has none either: the widget's
    // 0.4% is not borrowed beside a value the site already has. Nor is it noted as a difference,
    // as 0.4 and 0.4% count as the same number.
    full_site.actual = "0.4";
    full_site.country = "US";
    full_site.impact = Impact::medium;
    full_site.outcome = Outcome::worse;
    // The site's own id stays in indicator_id; the widget's id survives in widget_identity alone.
    full_site.indicator_id = "42";
    expected = full_site;
    expected.sources = RowSources::both;
    expected.widget_consensus = "0.2%";
    expected.widget_event = "Consumer Price Index (MoM)";
    expected.widget_identity = "id w-cpi";
    EXPECT_EQ(merge_sources({full_site}, {widget}), std::vector<EventRow>{expected});
}

TEST(MergeSources, WritesTheWidgetsOwnRowsInTheSiteZoneWhenTheSiteHasOne) {
    const std::vector<EventRow> widget = make_all({
        {"Claimant Count Change", "07:00:00", "Europe/London", "GBP"},
        {"Bank Holiday", "00:00:00", "Europe/London", "GBP", MAR_13, true},
    });
    const auto merged = merge_sources(make_all({{"Trade Balance", "8:30am"}}), widget);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(events_of(merged),
              (std::vector<std::string>{"Claimant Count Change", "Trade Balance", "Bank Holiday"}));
    // 07:00 in London is 3:00 in New York that day, written as the widget writes times.
    EXPECT_EQ(merged[0].time, "03:00:00");
    EXPECT_EQ(merged[0].time_zone, "America/New_York");
    // A row without a clock time stays as written.
    EXPECT_EQ(merged[2], [&] {
        // Nothing but the source mark changes. Read as a real time, midnight in London on March 13
        // would be 20:00 on March 12 in New York, moving the holiday to the wrong day.
        EventRow row = widget[1];
        row.sources = RowSources::widget;
        return row;
    }());

    // Site rows in two zones: the widget's rows keep theirs.
    const auto mixed = merge_sources(
        make_all({{"Trade Balance", "8:30am"}, {"Trade Balance", "9:30am", "Europe/Paris", "EUR"}}),
        widget);
    // Nothing pairs, so two rows from each side remain. With New York and Paris both present there
    // is no single site zone to rewrite the widget's rows into.
    ASSERT_EQ(mixed.size(), 4u);
    EXPECT_EQ(mixed[0].event, "Claimant Count Change");
    EXPECT_EQ(mixed[0].time_zone, "Europe/London");
    EXPECT_EQ(mixed[0].time, "07:00:00");
}

TEST(MergeSources, OrdersByDayThenRowsWithoutClockTimeThenByRelease) {
    const auto merged = merge_sources(
        make_all({{"Retail Sales m/m", "8:30am", "America/New_York", "USD", MAR_13},
                  {"Crude Oil Inventories", "10:30am"},
                  {"Bank Holiday", "All Day", "America/New_York", "GBP"},
                  {"FOMC Member Speaks", "Tentative", "America/New_York", "USD", MAR_13}}),
        make_all({{"Unemployment Rate", "09:00:00"},
                  {"Bank Holiday", "00:00:00", "America/New_York", "CNY", MAR_12, true},
                  {"Consumer Price Index (MoM)", "12:30:00", "Europe/London"},
                  {"Employment Change", "08:30:00", "America/New_York", "CAD", MAR_13}}));
    // Releases are ordered by moment, not by the written clock: 12:30 in London is 8:30 in New
    // York and so precedes 09:00. Eight rows go in and eight come out, as none pair.
    EXPECT_EQ(events_of(merged), (std::vector<std::string>{
                                     "Bank Holiday",               // site, Mar 12
                                     "Bank Holiday",               // widget, Mar 12
                                     "Consumer Price Index (MoM)", // 8:30 in New York
                                     "Unemployment Rate",          // 9:00
                                     "Crude Oil Inventories",      // 10:30
                                     "FOMC Member Speaks",         // Mar 13, no clock time
                                     "Retail Sales m/m",           // 8:30, site first
                                     "Employment Change",
                                 }));
    // Both holidays have the same name, so the currency tells which came first: GBP is the site's,
    // CNY the widget's.
    EXPECT_EQ(merged[0].currency, "GBP");
}

} // namespace
} // namespace tidewell
