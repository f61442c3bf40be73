// The one search of the loaded rows, which the table and the export share.
#include "app/window/table/loaded_rows.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {
namespace {

// Exercises LoadedRows, which holds a set of event rows and answers searches, filters, sorts and
// zone changes over them. Each test hands its rows over with take, then reads them back as rows
// from visible or shown, or as indexes from matching. Published and shown rows exist side by side:
// show_in changes the shown ones, while timings and surprise figures have to agree with both.
// Surprises can arrive after take, and are accepted only with the row_set number of the rows they
// belong to.
EventRow row(std::string date, std::string event, std::string currency, std::string country = "") {
    EventRow r;
    r.date = std::move(date);
    r.time = "8:30am";
    r.event = std::move(event);
    r.country = std::move(country);
    r.currency = std::move(currency);
    r.consensus = "0.3%";
    return r;
}

// Date, time and country stay unset, so a search hit has to come from the event, impact, currency
// or actual value. An empty impact label counts as Impact::none in the filter cases.
EventRow published_row(std::string event, std::string actual, std::string published_actual,
                       std::string impact) {
    EventRow r;
    r.event = std::move(event);
    r.impact = impact_labelled(impact);
    r.currency = "USD";
    r.actual = std::move(actual);
    r.published_actual = std::move(published_actual);
    return r;
}

FacetSet set(std::initializer_list<const char*> items) {
    FacetSet result;
    for (const char* item : items) {
        result.insert(item);
    }
    return result;
}

// The events of the rows that the search and the filter leave visible, in loading order.
std::vector<std::string> visible_events(const std::vector<EventRow>& rows, std::string_view search,
                                        const FacetFilter& filter = {}) {
    // A fresh LoadedRows for each call, so no rows or figures carry over from one case to the
    // next.
    LoadedRows loaded;
    loaded.take(rows, ShowTimesIn{});
    std::vector<std::string> names;
    for (const auto& r : loaded.visible(search, filter)) {
        names.push_back(r.event);
    }
    return names;
}

TEST(LoadedRowsSearch, SearchesEveryDisplayValueAndKeepsOrder) {
    const std::vector<EventRow> rows = {
        row("2026-01-05", "Non-Farm Payrolls", "USD"),
        row("2026-02-01", "Ifo Business Climate", "EUR", "Germany"),
        row("2026-01-09", "Usda Crop Report", "CAD"),
        row("2026-01-20", "Straßenbau Index", "EUR"),
    };
    struct Case {
        std::string search;
        std::vector<std::string> expected;
    };
    // Every row shares the time and the consensus, so those two searches return all four. "  usd "
    // is trimmed and matches the currency of the payrolls row but the event name of the CAD row.
    // "STRASSE" finds "Straßenbau" only if case folding turns ß into ss. The explicit length 15 (7
    // + 1 + 7) keeps the NUL inside the string; without it the search would be just "climate" and
    // would match.
    const std::vector<Case> cases = {
        {"", {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"  usd ", {"Non-Farm Payrolls", "Usda Crop Report"}},
        {"STRASSE", {"Straßenbau Index"}},
        {"2026-01", {"Non-Farm Payrolls", "Usda Crop Report", "Straßenbau Index"}},
        {"germany", {"Ifo Business Climate"}},
        {"8:30AM",
         {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"0.3%",
         {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"nothing like this", {}},
        // A match has to lie inside one value: the end of one and the start of the next is none.
        {std::string("climate\0germany", 15), {}},
        {"climategermany", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_events(rows, c.search), c.expected) << "search: " << c.search;
    }
}

TEST(LoadedRowsSearch, HiddenDateIsNeverSearched) {
    EventRow r = row("", "Bank Holiday", "GBP");
    // The parsed date is set while the date text stays empty, so "2026" exists in the row but in
    // no displayed value. The empty search below proves that the row itself was loaded.
    r._date = std::chrono::year{2026} / 1 / 5;
    EXPECT_TRUE(visible_events({r}, "2026").empty());
    EXPECT_EQ(visible_events({r}, ""), std::vector<std::string>{"Bank Holiday"});
}

TEST(LoadedRowsSearch, SearchesTheShownTextsAndCombinesWithTheFilter) {
    const std::vector<EventRow> rows = {
        published_row("payrolls", "215", "215K", "High"),
        published_row("rate", "4.5", "4.50%", "High"),
        published_row("claims", "4.5", "", "Low"),
        published_row("trade", "1250", "1.25K", ""),
    };
    struct Case {
        const char* search;
        FacetFilter filter;
        std::vector<std::string> expected;
    };
    // "claims" has no published text, so its plain "4.5" is what gets searched. With the
    // low-impact filter the same search loses "rate", which is high: search and filter must both
    // accept a row. The EUR filter leaves nothing because these rows are all USD.
    const std::vector<Case> cases = {
        {"215k", {}, {"payrolls"}},
        {"4.50%", {}, {"rate"}},
        {"4.5", {}, {"rate", "claims"}}, // "4.50%" holds 4.5 too
        {"k", {}, {"payrolls", "trade"}},
        {"125", {}, {}}, // the value behind "1.25K" is not shown, so not searched
        {"4.5", {ImpactSet{Impact::low}, {}}, {"claims"}},
        {"", {ImpactSet{Impact::high, Impact::none}, {}}, {"payrolls", "rate", "trade"}},
        {"", {{}, set({"EUR"})}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_events(rows, c.search, c.filter), c.expected) << c.search;
    }
}

TEST(LoadedRowsSearch, FindsAMergedRowByTheWidgetsNameInEveryZone) {
    EventRow merged = row("2026-03-12", "Unemployment Claims", "USD");
    merged._date = std::chrono::year{2026} / 3 / 12;
    merged.time_zone = "America/New_York";
    merged.sources = RowSources::both;
    // "jobless" occurs only in this second name, so the merged row can be found by nothing else,
    // yet it is still listed under its own event name.
    merged.widget_event = "Initial Jobless Claims";
    const std::vector<EventRow> rows = {merged, row("2026-03-12", "Jobless Rate", "EUR"),
                                        row("2026-03-12", "Trade Balance", "USD")};
    const ShowTimesIn choices[] = {{}, {ShowTimesIn::Kind::zone, "Asia/Tokyo"}};
    for (const ShowTimesIn& choice : choices) {
        SCOPED_TRACE(show_times_in_text(choice));
        LoadedRows loaded;
        loaded.take(rows, choice);
        std::vector<std::string> names;
        for (const auto& r : loaded.visible("JOBLESS", {})) {
            names.push_back(r.event);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Unemployment Claims", "Jobless Rate"}));
    }
}

// The clock times and release moments read once follow the rows as shown, in every zone they
// are shown in and back.
TEST(LoadedRowsTimings, FollowTheRowsAsShown) {
    using namespace std::chrono;
    EventRow timed = row("2026-03-10", "CPI", "USD");
    timed._date = 2026y / March / 10;
    timed.time_zone = "America/New_York";
    EventRow all_day = timed;
    all_day.event = "Holiday";
    all_day.time = "All Day";
    EventRow untimed = timed;
    untimed.event = "Tentative";
    untimed.time = "00:00:00";
    untimed.untimed = true;
    // New York is already on daylight time on 10 March 2026, four hours behind UTC, so 8:30am is
    // 12:30 UTC. The moment is the same whichever zone the rows are shown in.
    const sys_seconds released = sys_days{2026y / March / 10} + hours{12} + minutes{30};

    LoadedRows loaded;
    loaded.take({timed, all_day, untimed}, ShowTimesIn{});
    EXPECT_EQ(loaded.published_timings(), row_timings(loaded.published()));
    // The published zone comes last, after two conversions, to check that going back restores the
    // timings too.
    const ShowTimesIn choices[] = {{ShowTimesIn::Kind::utc, ""},
                                   {ShowTimesIn::Kind::zone, "Asia/Tokyo"},
                                   {ShowTimesIn::Kind::published, ""}};
    for (const ShowTimesIn& choice : choices) {
        SCOPED_TRACE(show_times_in_text(choice));
        loaded.show_in(choice);
        ASSERT_EQ(loaded.shown_timings().size(), 3u);
        EXPECT_EQ(loaded.shown_timings(), row_timings(loaded.shown()));
        EXPECT_EQ(loaded.shown_timings()[0].release, released);
        EXPECT_FALSE(loaded.shown_timings()[1].clock_time.has_value());
        // The untimed flag decides here: the midnight text must give neither a clock time nor a
        // release moment.
        EXPECT_EQ(loaded.shown_timings()[2], RowTiming{});
    }
    // The loop ended on the published zone, so UTC is chosen again to check the converted text,
    // and that converting leaves the published timings alone.
    loaded.show_in({ShowTimesIn::Kind::utc, ""});
    EXPECT_EQ(loaded.shown()[0].time, "12:30pm");
    EXPECT_EQ(loaded.published_timings(), row_timings(loaded.published()));
}

// Rows named after their surprise ("plus 2.4"); "none" has no figure.
std::vector<std::string> events_of(const LoadedRows& loaded, const std::vector<RowIndex>& order) {
    std::vector<std::string> names;
    for (const RowIndex index : order) {
        // The indexes refer to the shown rows, so the order must come from this same object and
        // its present rows.
        names.push_back(loaded.shown()[index].event);
    }
    return names;
}

TEST(LoadedRowsSurprises, SortNumericallyWithRowsWithoutAFigureLastAndFilterByTheirSize) {
    const std::vector<std::string> names = {"none",      "plus 2.4", "minus 1.0", "plus 0.3",
                                            "minus 3.1", "none too", "plus 1.0"};
    // Matched to the names by position: figure i belongs to row i, and nullopt marks a row without
    // one.
    const std::vector<std::optional<double>> figures = {std::nullopt, 2.4,          -1.0, 0.3,
                                                        -3.1,         std::nullopt, 1.0};
    std::vector<EventRow> rows;
    for (const std::string& name : names) {
        rows.push_back(row("2026-03-10", name, "USD"));
    }
    LoadedRows loaded;
    loaded.take(rows, ShowTimesIn{});
    ASSERT_TRUE(loaded.take_surprises(loaded.row_set(), figures));
    // In every zone the shown rows carry the figures of the rows they show.
    for (const ShowTimesIn& choice :
         {ShowTimesIn{}, ShowTimesIn{ShowTimesIn::Kind::zone, "Asia/Tokyo"}}) {
        SCOPED_TRACE(show_times_in_text(choice));
        loaded.show_in(choice);
        std::vector<RowIndex> order = loaded.matching("", {});
        loaded.catalog().sort(order, "Surprise", false);
        EXPECT_EQ(events_of(loaded, order),
                  (std::vector<std::string>{"minus 3.1", "minus 1.0", "plus 0.3", "plus 1.0",
                                            "plus 2.4", "none", "none too"}));
        // The order is filled anew in loading order before the descending sort. The rows without a
        // figure stay last and keep their loading order in both directions, rather than moving to
        // the front when the direction flips.
        loaded.catalog().sort(order = loaded.matching("", {}), "Surprise", true);
        EXPECT_EQ(events_of(loaded, order),
                  (std::vector<std::string>{"plus 2.4", "plus 1.0", "plus 0.3", "minus 1.0",
                                            "minus 3.1", "none", "none too"}));
    }

    struct Case {
        double threshold;
        std::vector<std::string> kept;
    };
    // The threshold is inclusive and compares sizes without sign: 1.0 keeps both "plus 1.0" and
    // "minus 1.0", 2.5 drops 2.4 but keeps -3.1, and even 0.3 drops the rows without a figure.
    // What is kept stays in loading order.
    for (const Case& c : {
             Case{1.0, {"plus 2.4", "minus 1.0", "minus 3.1", "plus 1.0"}},
             Case{2.5, {"minus 3.1"}},
             Case{0.3, {"plus 2.4", "minus 1.0", "plus 0.3", "minus 3.1", "plus 1.0"}},
         }) {
        SCOPED_TRACE(c.threshold);
        FacetFilter filter;
        filter.surprise_at_least = c.threshold;
        // The published rows carry their figures with them, so a second LoadedRows can filter them
        // without another take_surprises.
        EXPECT_EQ(visible_events(loaded.published(), "", filter), c.kept);
        EXPECT_EQ(events_of(loaded, loaded.matching("", filter)), c.kept);
    }
}

TEST(LoadedRowsSurprises, FiguresForRowsReplacedSinceAreDropped) {
    LoadedRows loaded;
    loaded.take({row("2026-03-10", "first", "USD")}, ShowTimesIn{});
    // Remembered before the second take, as a caller would while figures are still being worked
    // out.
    const std::uint64_t first = loaded.row_set();
    loaded.take({row("2026-03-11", "second", "USD")}, ShowTimesIn{});
    EXPECT_NE(loaded.row_set(), first);
    EXPECT_FALSE(loaded.take_surprises(first, {2.0}));
    EXPECT_FALSE(loaded.published()[0].surprise.has_value());
    // Another zone shows the same rows: their figures still belong to them.
    const std::uint64_t second = loaded.row_set();
    // Changing the zone must not invalidate the number read just before; the figure then has to
    // reach both the published and the shown row.
    loaded.show_in({ShowTimesIn::Kind::utc, ""});
    EXPECT_TRUE(loaded.take_surprises(second, {-1.5}));
    EXPECT_EQ(loaded.published()[0].surprise, -1.5);
    EXPECT_EQ(loaded.shown()[0].surprise, -1.5);
}

} // namespace
} // namespace tidewell::window
