// Filtering, ordering, column widths and start-up text, without a window.
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/event_filter.hpp"
#include "app/core/rows/shown_values.hpp"
#include "app/core/rows/value_order.hpp"
#include "app/window/common/startup_message.hpp"
#include "app/window/table/row_catalog.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <random>

namespace tidewell::window {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Derives the date text from the date, so the two cannot disagree; without a date the text is
// empty and `_date` has no value.
EventRow row(std::string event, std::string currency, std::string consensus,
             std::optional<CalendarDate> date) {
    EventRow r;
    r.date = date ? iso_text(*date) : "";
    r._date = date;
    r.event = std::move(event);
    r.currency = std::move(currency);
    r.consensus = std::move(consensus);
    return r;
}

// The plain rule, written the slow way: filter in order (a row is kept when some display
// value as shown, case-folded, contains the folded search text, and it passes the filter), then
// one stable sort by the key pair under a comparison that is flipped (not the result reversed)
// for descending order.
std::vector<EventRow> reference_order(const std::vector<EventRow>& rows, const std::string& search,
                                      const FacetFilter& facets, const std::string& key,
                                      bool reverse) {
    // An empty search gives an empty query, which is found at position 0 of any text, so only the
    // facets then decide.
    const std::string query = fold_search_text(search);
    std::vector<EventRow> visible;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(visible), [&](const EventRow& r) {
        return passes_facets(r, facets) &&
               std::any_of(DISPLAY_COLUMNS.begin(), DISPLAY_COLUMNS.end(), [&](auto column) {
                   return base::text::case_fold(shown_value(r, column)).find(query) !=
                          std::string::npos;
               });
    });
    // The flag in front of the text puts rows without a date after all dated ones in ascending
    // order, and before them in descending order. ISO dates have a fixed width, so comparing them
    // as text puts them in time order.
    auto key_pair = [&](const EventRow& r) {
        if (key == "_date") {
            return std::pair<bool, std::string>(!r._date.has_value(), r.date);
        }
        if (key == "Impact") {
            // The rank is compared as text, which agrees with the order of the numbers as long as
            // ranks have a single digit.
            return std::pair<bool, std::string>(false, std::to_string(impact_rank(r.impact)));
        }
        return std::pair<bool, std::string>(false, std::string(shown_value(r, key)));
    };
    auto less = [&](const EventRow& a, const EventRow& b) {
        if (is_value_column(key)) {
            return value_text_less(shown_value(a, key), shown_value(b, key));
        }
        return key_pair(a) < key_pair(b);
    };
    // Swapping the arguments keeps equal rows in their loaded order in both directions. With A
    // before B under the same key, descending order still gives A, B, whereas reversing an
    // ascending result would give B, A.
    std::stable_sort(visible.begin(), visible.end(), [&](const EventRow& a, const EventRow& b) {
        return reverse ? less(b, a) : less(a, b);
    });
    return visible;
}

// Compares the catalog with reference_order over 8 searches, 9 columns, 2 directions and 4
// filters, 576 combinations in all. A rule changed in the catalog on purpose has to be changed in
// the reference too.
TEST(RowCatalog, MatchesTheFromScratchRuleOnRandomRows) {
    // The fixed seed repeats the same rows on each run of a build, so a failure can be reproduced.
    std::mt19937 random(7);
    // Few words for many rows, so equal keys are frequent and the stability of the sort is really
    // tested. The words mix upper and lower case, accents, a letter that folds to two ("Straße"
    // and "STRASSE"), percentages, magnitudes, a dash and an empty text.
    const std::vector<std::string> words = {"usd",    "USD",   "Straße", "STRASSE", "éclair",
                                            "Éclair", "10.5%", "9.1%",   "215K",    "215.25K",
                                            "-",      "",      "a b",    "Ab",      "ab"};
    auto pick = [&] { return words[random() % words.size()]; };
    const std::vector<std::string> impacts = {"High", "Medium", "Low", "Non-Economic", "", "high"};
    std::vector<EventRow> rows;
    for (int i = 0; i < 300; ++i) {
        std::optional<CalendarDate> date;
        // About one row in four has no date. The others share nine dates, three days in each of
        // three months, which again makes ties common.
        if (random() % 4 != 0) {
            date = CalendarDate{year{2026}, month{1 + static_cast<unsigned>(random() % 3)},
                                day{1 + static_cast<unsigned>(random() % 3)}};
        }
        // The compiler may evaluate the three picks in any order, so two compilers can produce
        // different rows from the same seed; the comparison holds for any rows.
        EventRow r = row(pick(), pick(), pick(), date);
        r.time = pick();
        r.country = pick();
        r.previous = pick();
        r.actual = pick();
        r.impact = impact_labelled(impacts[random() % impacts.size()]);
        // Half the rows get published texts that usually differ from their values, so searching or
        // sorting by the value where the shown text is meant would show up.
        if (random() % 2 == 0) {
            r.published_actual = pick();
            r.published_previous = pick();
        }
        rows.push_back(std::move(r));
    }
    const RowCatalog catalog(std::make_shared<const std::vector<EventRow>>(rows));
    // No restriction, impact alone, currency alone, then both together, where a row has to pass
    // each of them.
    const std::vector<FacetFilter> filters = {
        {},
        {ImpactSet{Impact::high, Impact::none}, std::nullopt},
        {std::nullopt, FacetSet{"USD", "AB"}},
        {ImpactSet{Impact::low, Impact::medium}, FacetSet{"USD"}},
    };
    // The searches include one with blanks around it, one that needs "ß" folded to "ss", one that
    // matches nothing and so sorts an empty list, and one that matches dates only.
    for (const std::string search : {"", "usd", " strasse ", "SS", "9.", "b", "zzz", "2026-02"}) {
        for (const std::string column : {"Date", "Time", "Impact", "Event", "Country", "Currency",
                                         "Consensus", "Previous", "Actual"}) {
            for (bool reverse : {false, true}) {
                for (std::size_t f = 0; f < filters.size(); ++f) {
                    SCOPED_TRACE(search + " / " + column + (reverse ? " desc" : " asc") +
                                 " / filter " + std::to_string(f));
                    const std::string key = sort_key_for_column(column);
                    // matching() gives indexes into `rows` and sort() rearranges them in place.
                    // The indexes are turned back into rows only for the comparison.
                    std::vector<RowIndex> order =
                        catalog.matching(fold_search_text(search), filters[f]);
                    catalog.sort(order, key, reverse);
                    std::vector<EventRow> shown;
                    for (RowIndex i : order) {
                        shown.push_back(rows[i]);
                    }
                    // Stops at the first mismatch, whose trace names the combination, as hundreds
                    // of similar failures would tell no more.
                    ASSERT_EQ(shown, reference_order(rows, search, filters[f], key, reverse));
                }
            }
        }
    }
}

// Value columns sort by the number the shown text stands for, with its magnitude letter;
// texts that are not numbers come after the numbers and empty values before them.
TEST(RowCatalog, ValueColumnsSortByNumber) {
    const std::vector<std::string> values = {"215K", "n/a",  "1.1M", "",     "215.25K",
                                             "-3%",  "900K", "-",    "9.1%", "10.5%"};
    struct Case {
        const char* column;
        bool reverse;
        std::vector<std::string> expected;
    };
    // Magnitude letters scale the number: 215K is 215000, 215.25K is 215250 and 1.1M is 1100000,
    // so 1.1M comes after 900K although its digits are smaller. The percent sign does not scale,
    // which puts 10.5% below 215K. "-3%" is a negative number, but a lone "-" is not a number and
    // joins "n/a" after the numbers.
    const Case cases[] = {
        {"Consensus",
         false,
         {"", "-3%", "9.1%", "10.5%", "215K", "215.25K", "900K", "1.1M", "-", "n/a"}},
        {"Previous",
         true,
         {"n/a", "-", "1.1M", "900K", "215.25K", "215K", "10.5%", "9.1%", "-3%", ""}},
        {"Actual",
         false,
         {"", "-3%", "9.1%", "10.5%", "215K", "215.25K", "900K", "1.1M", "-", "n/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.reverse ? " descending" : " ascending"));
        // Each case fills just the column it sorts, in the unsorted order of `values`, so the
        // expected order can come from that column alone.
        std::vector<EventRow> rows;
        for (const auto& value : values) {
            EventRow r;
            r.event = "E";
            if (std::string_view(c.column) == "Consensus") {
                r.consensus = value;
            } else if (std::string_view(c.column) == "Previous") {
                r.previous = value;
            } else {
                // Calendar-site rows sort by what they show: the published text.
                r.published_actual = value;
            }
            rows.push_back(std::move(r));
        }
        const RowCatalog catalog(std::make_shared<const std::vector<EventRow>>(rows));
        // An empty search with no filter keeps all ten rows, the one with an empty value included.
        std::vector<RowIndex> order = catalog.matching("");
        catalog.sort(order, sort_key_for_column(c.column), c.reverse);
        std::vector<std::string> shown;
        for (RowIndex i : order) {
            shown.emplace_back(shown_value(rows[i], c.column));
        }
        EXPECT_EQ(shown, c.expected);
    }
}

// "Date" is the heading whose key differs from its title: it sorts by the `_date` field. The
// lower-case "date" is neither key nor title and gives no column. Counts are written without digit
// grouping, as in 100000.
TEST(RowCatalog, KeysAndCountText) {
    EXPECT_EQ(sort_key_for_column("Date"), "_date");
    EXPECT_EQ(sort_key_for_column("Time"), "Time");
    EXPECT_EQ(column_for_sort_key("_date"), TableColumn::date);
    EXPECT_EQ(column_for_sort_key("Previous"), TableColumn::previous);
    EXPECT_EQ(column_for_sort_key("date"), std::nullopt);
    EXPECT_EQ(count_text(0, 0), "Showing 0 of 0 events");
    EXPECT_EQ(count_text(12, 100000), "Showing 12 of 100000 events");
}

// Every section of the table reads the field its heading names, as the search and the export
// read it by title.
TEST(TableColumns, EachSectionShowsTheFieldItsTitleNames) {
    // Value and published text differ in each figure ("0.3" against "0.3%"), and no two fields
    // hold the same text, so a section reading the wrong field cannot pass by coincidence.
    EventRow with_published;
    with_published.date = "2026-03-10";
    with_published.time = "8:30am";
    with_published.event = "CPI";
    with_published.country = "United States";
    with_published.currency = "USD";
    with_published.consensus = "0.3";
    with_published.previous = "0.2";
    with_published.actual = "0.4";
    with_published.impact = Impact::high;
    with_published.published_consensus = "0.3%";
    with_published.published_previous = "0.2%";
    with_published.published_actual = "0.4%";
    // Copied before the published texts are cleared and the sources set, so the two rows differ
    // only in those fields.
    EventRow values_only = with_published;
    values_only.published_consensus.clear();
    values_only.published_previous.clear();
    values_only.published_actual.clear();

    with_published.sources = RowSources::both;
    values_only.sources = RowSources::widget;
    const std::vector<std::string_view> titles = {"Date",      "Time",     "Impact",
                                                  "Event",     "Country",  "Currency",
                                                  "Consensus", "Previous", "Actual"};
    // Nine titles plus "Sources" and "Surprise", which are checked separately below. A new table
    // column fails here first and needs its own checks.
    ASSERT_EQ(TABLE_COLUMNS.size(), titles.size() + 2);
    for (int section = 0; section < static_cast<int>(titles.size()); ++section) {
        const std::string_view title = titles[static_cast<std::size_t>(section)];
        SCOPED_TRACE(title);
        const auto column = column_at(section);
        // An ASSERT, because the lines below dereference the column.
        ASSERT_TRUE(column.has_value());
        EXPECT_EQ(column_title(*column), title);
        EXPECT_EQ(column_named(title), column);
        // Title to section and section to column have to be exact inverses: "Impact" leads to
        // section 2, and section 2 back to the impact column.
        EXPECT_EQ(table_column(title), section);
        EXPECT_EQ(column_index(*column), section);
        for (const EventRow* row : {&with_published, &values_only}) {
            // These are pointers, null where a column has no field, so equality means that both
            // lookups reach the same member of the row and not merely the same text.
            EXPECT_EQ(column_value(*row, *column), row->field(title));
            EXPECT_EQ(column_published(*row, *column), published_value(*row, title));
            EXPECT_EQ(column_shown(*row, *column), shown_value(*row, title));
        }
    }
    // "Sources" comes last: no display column, but shown and sorted as its text.
    const auto sources = column_at(static_cast<int>(titles.size()));
    // Comes directly after the titles, at section 9.
    ASSERT_EQ(sources, TableColumn::sources);
    EXPECT_EQ(column_title(*sources), "Sources");
    EXPECT_EQ(column_named("Sources"), sources);
    for (const EventRow* row : {&with_published, &values_only}) {
        EXPECT_EQ(column_value(*row, *sources), nullptr);
        EXPECT_EQ(column_shown(*row, *sources), label_of(row->sources));
        EXPECT_EQ(row->field("Sources"), nullptr);
    }
    // Then "Surprise": a figure the model writes, with no text of the row behind it.
    const auto surprise = column_at(static_cast<int>(titles.size()) + 1);
    // Section 10, the last one. With neither field nor text, the row alone shows it as empty.
    ASSERT_EQ(surprise, TableColumn::surprise);
    EXPECT_EQ(column_named("Surprise"), surprise);
    for (const EventRow* row : {&with_published, &values_only}) {
        EXPECT_EQ(column_value(*row, *surprise), nullptr);
        EXPECT_EQ(column_shown(*row, *surprise), "");
    }
    // One step outside either end: sections run from 0 to 10, so -1 and 11 give no column. Titles
    // are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(column_at(-1), std::nullopt);
    EXPECT_EQ(column_at(static_cast<int>(TABLE_COLUMNS.size())), std::nullopt);
    EXPECT_EQ(column_named("date"), std::nullopt);
    EXPECT_EQ(table_column("Nothing"), -1);
}

TEST(TableColumns, EventTakesWhatTheOthersLeaveAndCountryFitsItsNames) {
    // Hidden "Sources" and "Surprise" columns take no room.
    const int sources_width = COLUMN_WIDTHS[static_cast<std::size_t>(TableColumn::sources)];
    const int surprise_width = COLUMN_WIDTHS[static_cast<std::size_t>(TableColumn::surprise)];
    // The width at which the columns shown by default fit exactly. The cases below are offsets
    // from it, so they keep their meaning if a fixed column's width changes.
    const int total = std::accumulate(COLUMN_WIDTHS.begin(), COLUMN_WIDTHS.end(), 0) -
                      sources_width - surprise_width;
    constexpr auto impact = static_cast<std::size_t>(TableColumn::impact);
    constexpr auto event = static_cast<std::size_t>(TableColumn::event);
    constexpr auto country = static_cast<std::size_t>(TableColumn::country);
    struct Case {
        const char* name;
        int available;
        ColumnRoom room;
        int impact;
        int event;
        int country;
    };
    ColumnRoom no_country;
    no_country.country_shown = false;
    // Room in which the Country column's names need `width` pixels.
    auto names = [](int width) {
        ColumnRoom room;
        room.country_width = width;
        return room;
    };
    ColumnRoom wide_impact_heading;
    wide_impact_heading.heading_widths[impact] = 90;
    // Event takes up each difference. With names of 80, Country drops from 134 to 80 and its 54
    // pixels take Event from 159 to 213. Names of 400 are held at Country's built-in 134. Hiding
    // Country gives Event all 134, making 293, while Country's own entry stays 134. A heading of
    // 90 widens Impact by 20, which leaves Event 139.
    for (const Case& c : {
             Case{"built-in widths", total, {}, 70, 159, 134},
             Case{"spare width to Event only", total + 101, {}, 70, 260, 134},
             Case{"Event shrinks first", total - 50, {}, 70, 109, 134},
             Case{"never below the minimum", 100, {}, 70, COLUMN_MIN_WIDTH, 134},
             Case{"short names", total, names(80), 70, 213, 80},
             Case{"very short names", total, names(20), 70, 233, COLUMN_MIN_WIDTH},
             Case{"long names", total, names(400), 70, 159, 134},
             Case{"hidden Country", total, no_country, 70, 293, 134},
             Case{"a heading wider than its column", total, wide_impact_heading, 90, 139, 134},
         }) {
        SCOPED_TRACE(c.name);
        const auto widths = column_widths(c.available, c.room);
        EXPECT_EQ(widths[impact], c.impact);
        EXPECT_EQ(widths[event], c.event);
        EXPECT_EQ(widths[country], c.country);
        // All columns except Impact, Event, Country and Surprise. They keep their built-in widths
        // in each case, and index 9, "Sources", does so even while hidden.
        for (std::size_t i : {0u, 1u, 5u, 6u, 7u, 8u, 9u}) {
            EXPECT_EQ(widths[i], COLUMN_WIDTHS[i]);
        }
        // Shown, it needs its own width beside the others.
        ColumnRoom with_sources = c.room;
        with_sources.sources_shown = true;
        // Showing the column and adding exactly its width to the room has to leave every width as
        // it was, so its space is not taken from Event.
        EXPECT_EQ(column_widths(c.available + sources_width, with_sources), widths);
        ColumnRoom with_surprise = c.room;
        with_surprise.surprise_shown = true;
        EXPECT_EQ(column_widths(c.available + surprise_width, with_surprise), widths);
    }
}

// An empty table keeps the column, and a single row that names a country is enough to show it. It
// is hidden only when rows are loaded and none of them has one.
TEST(TableColumns, CountryIsShownUnlessLoadedRowsNameNone) {
    EventRow named;
    named.country = "Japan";
    const EventRow unnamed;
    EXPECT_TRUE(shows_country({}));
    EXPECT_TRUE(shows_country({unnamed, named}));
    EXPECT_FALSE(shows_country({unnamed, unnamed}));
}

TEST(StartupMessage, JoinsCollapsesAndCuts) {
    struct Case {
        std::vector<std::string> messages;
        std::optional<std::string> expected;
    };
    const std::string forty = "0123456789012345678901234567890123456789";
    // Messages are joined with a space, and each run of blanks, tabs and line breaks becomes one
    // space, with none left at the ends. No messages give no value rather than a bare prefix. The
    // last case shows the limit: of 200 characters, four blocks of 40 and 20 more remain, 180 in
    // all, with the "Startup warning: " prefix not counted.
    for (const Case& c : {
             Case{{}, std::nullopt},
             Case{{"a\nb", "Saved API key could not be loaded: x"},
                  "Startup warning: a b Saved API key could not be loaded: x"},
             Case{{"  one \t\r\n two  "}, "Startup warning: one two"},
             Case{{forty + forty + forty + forty + forty}, // 200 characters
                  "Startup warning: " + forty + forty + forty + forty + forty.substr(0, 20)},
         }) {
        EXPECT_EQ(startup_status_text(c.messages), c.expected);
    }
}

} // namespace
} // namespace tidewell::window
