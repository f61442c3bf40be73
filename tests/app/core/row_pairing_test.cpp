/*
 * Checks how releases from the calendar site are matched with the same releases from the widget.
 * Countries are read first, from a country column or from an event's name and currency, because
 * they keep apart rows that share minute, currency and name. The pairing tests then compare index
 * pairs into the two input lists, and one of them carries its rows on through the merge. The later
 * tests use crowds of similar or identical names, where the shortlist of candidates is capped but
 * the right partners must still be found.
 */
#include "app/core/rows/event_country.hpp"
#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/event_names.hpp"
#include "app/core/fetch/row_pairing.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>

namespace tidewell {
namespace {

using namespace std::chrono;

// All rows share one day and one zone, so only name, minute, currency and country can decide a
// pairing. The country defaults to empty, as in the site's rows here; the widget's rows usually
// pass one.
EventRow make(std::string_view event, std::string_view time, std::string_view currency,
              std::string_view country = "") {
    EventRow row;
    row.event = event;
    row.time = time;
    row.time_zone = "America/New_York";
    row.currency = currency;
    row.country = country;
    row._date = 2026y / March / 17;
    row.date = iso_text(*row._date);
    return row;
}

// Keeps the order of the pairs, so the comparisons below check the order in which pairs come out
// as well as their members.
std::vector<std::pair<std::size_t, std::size_t>> index_pairs(const std::vector<RowPair>& pairs) {
    std::vector<std::pair<std::size_t, std::size_t>> result;
    for (const RowPair& pair : pairs) {
        result.emplace_back(pair.site, pair.widget);
    }
    return result;
}

TEST(EventCountry, ReadsTheCountryColumnAndTheNamesCountryWord) {
    struct Named {
        std::string_view country;
        std::optional<CountryCode> code;
    };
    // Several spellings lead to one code, and case and outer spaces don't matter. An empty or
    // unknown name gives no code, which the pairing treats differently from a country that
    // conflicts.
    const Named columns[] = {
        {"Germany", "DE"},
        {"European Monetary Union", "EU"},
        {"EMU", "EU"},
        {"euro area", "EU"},
        {"France", "FR"},
        {"United Kingdom", "GB"},
        {"UK", "GB"},
        {"United States", "US"},
        {"U.S.", "US"},
        {" New Zealand ", "NZ"},
        {"Italy", "IT"},
        {"", std::nullopt},
        {"Atlantis", std::nullopt},
    };
    for (const Named& c : columns) {
        EXPECT_EQ(country_named(c.country), c.code) << c.country;
    }

    struct Event {
        std::string_view name;
        std::string_view currency;
        std::optional<CountryCode> code;
    };
    // A country word in the name wins over the currency, so "Chinese Trade Balance" under USD is
    // CN. Without such a word the currency decides: EUR stands for the euro area as a whole, not a
    // member country, and XAU or an empty currency gives no country.
    const Event events[] = {
        {"German ZEW Economic Sentiment", "EUR", "DE"},
        {"ZEW Economic Sentiment", "EUR", "EU"}, // no country word: the euro area
        {"French Flash Manufacturing PMI", "EUR", "FR"},
        {"Italian Prelim CPI m/m", "EUR", "IT"},
        {"Spanish Unemployment Change", "EUR", "ES"},
        {"Eurozone Current Account", "EUR", "EU"},
        {"Euro Area Bank Lending", "EUR", "EU"},
        {"EU Economic Summit", "EUR", "EU"},
        {"Tokyo Core CPI y/y", "JPY", "JP"}, // the currency's own country
        {"Trade Balance", "GBP", "GB"},
        {"US Crude Oil Imports", "USD", "US"},
        {"Chinese Trade Balance", "USD", "CN"}, // the name's word before the currency
        {"Trade Balance", "XAU", std::nullopt},
        {"Bank Holiday", "", std::nullopt},
    };
    for (const Event& c : events) {
        EXPECT_EQ(country_of_event(c.name, c.currency), c.code) << c.name << " " << c.currency;
    }
}

// Two releases of one indicator at one minute under EUR, one German, one for the euro area:
// the widget writes both names alike and tells them apart by country; the calendar site names
// the German one and leaves the other without a country.
TEST(PairRows, PairsReleasesOfOneMinuteByCountry) {
    struct Case {
        std::string_view why;
        std::vector<EventRow> site;
        std::vector<EventRow> widget;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
    };
    // In the first three cases the widget's two names are identical, so country alone must settle
    // the pairs, and swapping the widget rows must swap the indexes. A site row under EUR with no
    // country word counts as the euro area. In the fourth case minute, currency and event agree
    // but the countries conflict, which rules the pairs out. "Atlantis" gives no code, so nothing
    // conflicts and the name decides.
    const Case cases[] = {
        {"ZEW, the widget's German row first",
         {make("German ZEW Economic Sentiment", "5:00am", "EUR"),
          make("ZEW Economic Sentiment", "5:00am", "EUR")},
         {make("ZEW Survey \u2013 Economic Sentiment", "05:00:00", "EUR", "Germany"),
          make("ZEW Survey \u2013 Economic Sentiment", "05:00:00", "EUR",
               "European Monetary Union")},
         {{0, 0}, {1, 1}}},
        {"ZEW, the widget's euro-area row first",
         {make("German ZEW Economic Sentiment", "5:00am", "EUR"),
          make("ZEW Economic Sentiment", "5:00am", "EUR")},
         {make("ZEW Economic Sentiment", "05:00:00", "EUR", "European Monetary Union"),
          make("ZEW Economic Sentiment", "05:00:00", "EUR", "Germany")},
         {{0, 1}, {1, 0}}},
        {"French and euro-area PMI",
         {make("Flash Manufacturing PMI", "4:00am", "EUR"),
          make("French Flash Manufacturing PMI", "4:00am", "EUR")},
         {make("HCOB Manufacturing PMI", "04:00:00", "EUR", "France"),
          make("HCOB Manufacturing PMI", "04:00:00", "EUR", "European Monetary Union")},
         {{0, 1}, {1, 0}}},
        {"another country's release is never taken",
         {make("German Factory Orders m/m", "2:00am", "EUR"),
          make("Unemployment Rate", "5:00am", "EUR"), make("Trade Balance", "8:30am", "GBP")},
         {make("Factory Orders (MoM)", "02:00:00", "EUR", "France"),
          make("Unemployment Rate", "05:00:00", "EUR", "Italy"),
          make("Trade Balance", "08:30:00", "GBP", "United States")},
         {}},
        {"a widget row without a country, or of a country not known, pairs by name",
         {make("German Factory Orders m/m", "2:00am", "EUR"),
          make("Unemployment Rate", "5:00am", "EUR")},
         {make("Factory Orders (MoM)", "02:00:00", "EUR"),
          make("Unemployment Rate", "05:00:00", "EUR", "Atlantis")},
         {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(index_pairs(pair_rows(c.site, c.widget)), c.pairs);
    }

    // The merged rows name the right country and carry no disagreement.
    const Case& zew = cases[0];
    // The cases are const, so the rows are copied before actuals are added.
    std::vector<EventRow> site = zew.site;
    std::vector<EventRow> widget = zew.widget;
    // Partners share a value, and the two pairs have different ones. A crossed pairing would set
    // 2.8 against 45.8 and show up as a disagreement in the merged rows.
    site[0].actual = widget[0].actual = "2.8";
    site[1].actual = widget[1].actual = "45.8";
    const auto merged = merge_sources(site, widget);
    ASSERT_EQ(merged.size(), 2u);
    for (const EventRow& row : merged) {
        SCOPED_TRACE(row.event);
        // The site rows have no country, so the merged one can only come from the widget row each
        // was paired with.
        EXPECT_EQ(row.country,
                  row.event.starts_with("German") ? "Germany" : "European Monetary Union");
        // The widget's actual is left empty when it equals the site's, so a value here would mean
        // that the two sources differ.
        EXPECT_EQ(row.widget_actual, "");
    }
}

TEST(PairCandidates, KeepsTheClosestNamesUpToTheCap) {
    // Twenty widget names at the site row's minute, each alike enough to pass the floor, some
    // closer than others; the true one among the last.
    const std::vector<EventRow> site = {make("Regional Business Survey North", "10:00am", "USD")};
    std::vector<EventRow> widget;
    // These 18 rows take indexes 0 to 17. The two closest names follow at 18 and 19, so a
    // shortlist that merely took the first rows up to the cap would miss both.
    for (int n = 0; n < 18; ++n) {
        widget.push_back(make("Regional Business Survey " + std::to_string(n), "10:00:00", "USD"));
    }
    widget.push_back(make("Regional Business Survey Index North", "10:01:00", "USD"));
    widget.push_back(make("Regional Business Survey North", "10:00:00", "USD"));
    for (const EventRow& row : widget) {
        // Every name has to clear the similarity floor first; otherwise the floor, and not the
        // cap, could be what shortens the list.
        ASSERT_GE(name_similarity(site[0].event, row.event), SAME_EVENT_SIMILARITY) << row.event;
    }

    const auto candidates = pair_candidates(site, widget);
    ASSERT_EQ(candidates.size(), 1u);
    ASSERT_EQ(candidates[0].size(), MAX_PAIR_CANDIDATES);
    EXPECT_EQ(candidates[0][0], (PairCandidate{19, 1.0}));
    // Row 18 is a minute off while the numbered rows share the site's minute, yet it ranks second:
    // in the shortlist a closer name counts before a closer time.
    EXPECT_EQ(candidates[0][1].widget, 18u);
    // Then the equally alike names in their order.
    for (std::size_t at = 2; at < MAX_PAIR_CANDIDATES; ++at) {
        // The two best names fill places 0 and 1, so place 2 holds widget row 0, place 3 row 1,
        // and so on.
        EXPECT_EQ(candidates[0][at].widget, at - 2);
        EXPECT_DOUBLE_EQ(candidates[0][at].similarity,
                         name_similarity(site[0].event, widget[0].event));
    }
    // All twenty names are similar enough, but a site row takes one partner at most, here the
    // identical name.
    EXPECT_EQ(index_pairs(pair_rows(site, widget)),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 19}}));
}

// Many alike names at one minute: each site row finds its own widget row, wherever it lies,
// though it weighs only some of the names.
TEST(PairRows, FindsEachPartnerInACrowdOfAlikeNames) {
    // Three times as many names as one site row weighs, so no row can compare itself with the
    // whole crowd.
    constexpr std::size_t COUNT = 3 * NAMES_WEIGHED_PER_ROW;
    std::vector<std::size_t> order(COUNT);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The fixed seed makes a run repeatable. Standard libraries may still shuffle differently from
    // one another, which is harmless because the expected pairs are read from `order` itself.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::vector<EventRow> site;
    std::vector<EventRow> widget(COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
        site.push_back(make("Regional Business Survey " + std::to_string(i), "10:00am", "USD"));
        // `order` is a permutation, so each slot of the presized widget list is filled exactly
        // once, and `order[i]` remembers where the partner of site row i went.
        widget[order[i]] = make("Regional Business Survey (District " + std::to_string(i) + ")",
                                "10:00:00", "USD");
    }
    const auto pairs = pair_rows(site, widget);
    ASSERT_EQ(pairs.size(), COUNT);
    for (const RowPair& pair : pairs) {
        EXPECT_EQ(pair.widget, order[pair.site]) << pair.site;
    }
    // Finding every partner must not come from longer shortlists: the cap holds in the crowd as
    // well.
    for (const auto& candidates : pair_candidates(site, widget)) {
        EXPECT_LE(candidates.size(), MAX_PAIR_CANDIDATES);
    }
}

// Rows written the same way at one minute stand as one candidate, yet every one of them pairs,
// in their order, the nearer releases first.
TEST(PairRows, PairsEveryOneOfManyRowsWrittenTheSameWay) {
    std::vector<EventRow> site(1000, make("Trade Balance", "8:30am", "USD"));
    std::vector<EventRow> widget(400, make("Trade Balance", "08:31:00", "USD"));
    // Resizing appends 700 rows at the site's own minute, indexes 400 to 1099, behind the 400 rows
    // that are a minute late. The nearer releases therefore lie last in the list.
    widget.resize(1100, make("Trade Balance", "08:30:00", "USD"));
    std::vector<std::pair<std::size_t, std::size_t>> expected;
    // The first 700 site rows use up the same-minute rows: 0 goes with 400, and 699 with 1099.
    for (std::size_t s = 0; s < 700; ++s) {
        expected.emplace_back(s, 400 + s); // the same minute
    }
    // The remaining 300 site rows fall back on the late rows from the start of the list: 700 goes
    // with 0, and 999 with 299. Widget rows 300 to 399 stay without a partner.
    for (std::size_t s = 700; s < 1000; ++s) {
        expected.emplace_back(s, s - 700); // a minute apart
    }
    EXPECT_EQ(index_pairs(pair_rows(site, widget)), expected);
}

} // namespace
} // namespace tidewell
