/*
 * Checks the narrowing of the event list by impact level, currency and size of surprise, and the
 * state behind the currency choices. Small builders turn short texts into rows and filter sets,
 * and the filter tests compare the names of the remaining rows, so order counts as well as
 * content. Other tests cover how level texts are read and which text a value column shows.
 * CurrencyChoices remembers known and switched-off codes between calls, so what see returns
 * depends on the calls before it.
 */
#include "app/core/rows/currency_choices.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/shown_values.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tidewell {
namespace {

// The impact goes through impact_labelled, so a text that names no level is stored as no level and
// its spelling is lost.
EventRow row(std::string event, std::string impact, std::string currency) {
    EventRow r;
    r.event = std::move(event);
    r.impact = impact_labelled(impact);
    r.currency = std::move(currency);
    return r;
}

std::vector<std::string> events_of(const std::vector<EventRow>& rows) {
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r.event);
    }
    return names;
}

// One of each level, a row without a level, one with a text that is no level, and currencies
// written in other letter cases, with blanks, or not at all.
const std::vector<EventRow> ROWS = {
    row("rate", "High", "USD"),     row("cpi", "Medium", "eur"),
    row("pmi", "Low", " USD "),     row("holiday", "Non-Economic", "JPY"),
    row("speech", "", "GBP"),       row("odd", "Severe", "EUR"),
    row("no currency", "High", ""), row("lower level", "high", "CHF"),
};

FacetSet set(std::initializer_list<const char*> items) {
    FacetSet result;
    for (const char* item : items) {
        result.insert(item);
    }
    return result;
}

// The levels of these texts as a page writes them; "" for no level.
ImpactSet levels(std::initializer_list<const char*> labels) {
    ImpactSet result;
    for (const char* label : labels) {
        result.insert(impact_labelled(label));
    }
    return result;
}

TEST(PassesFacets, KeepsTheRowsOfTheChosenLevelsAndCurrencies) {
    struct Case {
        const char* name;
        // Holds the levels, the currencies and the smallest surprise, in that order. An unset part
        // lets every row through, while a set that is present but empty keeps none, as when each
        // box is unticked.
        FacetFilter filter;
        std::vector<std::string> expected;
    };
    // Parts combine with "and": High or Low together with USD leaves rate and pmi, since " USD "
    // is matched without its blanks. A row without a currency fails any currency choice, even
    // though its level would pass.
    const std::vector<Case> cases = {
        {"NothingChosenKeepsAll",
         {},
         {"rate", "cpi", "pmi", "holiday", "speech", "odd", "no currency", "lower level"}},
        {"HighOnly", {levels({"High"}), {}, {}}, {"rate", "no currency"}},
        {"NotRatedTakesEmptyAndUnknownLevels",
         {levels({""}), {}, {}},
         {"speech", "odd", "lower level"}},
        {"NonEconomicAndLow", {levels({"Non-Economic", "Low"}), {}, {}}, {"pmi", "holiday"}},
        {"NoLevelChosenKeepsNothing", {levels({}), {}, {}}, {}},
        {"CurrencyIgnoresCaseAndBlanks",
         {{}, set({"USD", "EUR"}), {}},
         {"rate", "cpi", "pmi", "odd"}},
        {"CurrencyChosenDropsRowsWithoutOne", {{}, set({"CHF"}), {}}, {"lower level"}},
        {"NoCurrencyChosenKeepsNothing", {{}, set({}), {}}, {}},
        {"BothCombine", {levels({"High", "Low"}), set({"USD"}), {}}, {"rate", "pmi"}},
        {"BothCombineToNothing", {levels({"Medium"}), set({"USD"}), {}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events_of(rows_passing(ROWS, c.filter)), c.expected) << c.name;
    }
}

TEST(PassesFacets, SurprisesOnlyKeepsFiguresThatReachTheThresholdEitherWay) {
    // The sign does not matter for the threshold: -1.0 reaches 1.0 just as 2.0 does.
    const std::vector<std::pair<const char*, std::optional<double>>> figures = {
        {"beat", 2.0},
        {"missed", -1.0},
        // A square root that lands a hair under 1: shown as +1.0σ, so kept at 1.0σ.
        {"rounded", 1.0 - 1e-12},
        {"small", 0.5},
        {"none", std::nullopt}};
    std::vector<EventRow> rows;
    for (const auto& [name, surprise] : figures) {
        // The name is a const char*, so one side is made a std::string to compare text and not
        // addresses. The missed row alone gets EUR, which lets the last case drop it by currency.
        rows.push_back(row(name, "High", name == std::string("missed") ? "EUR" : "USD"));
        rows.back().surprise = surprise;
    }
    struct Case {
        const char* name;
        FacetFilter filter;
        std::vector<std::string> expected;
    };
    // A row without a surprise stays only while the threshold is off; it is not treated as zero.
    const std::vector<Case> cases = {
        {"Off", {}, {"beat", "missed", "rounded", "small", "none"}},
        {"OneDeviation", {{}, {}, 1.0}, {"beat", "missed", "rounded"}},
        {"HalfADeviation", {{}, {}, 0.5}, {"beat", "missed", "rounded", "small"}},
        {"ThreeDeviations", {{}, {}, 3.0}, {}},
        {"WithACurrency", {{}, set({"USD"}), 1.0}, {"beat", "rounded"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events_of(rows_passing(rows, c.filter)), c.expected) << c.name;
    }
}

TEST(CurrenciesPresent, EachOnceInCapitalsSortedWithoutEmpty) {
    // "USD" and " USD " count as one currency, as do "eur" and "EUR", so eight rows give five
    // codes.
    EXPECT_EQ(currencies_present(ROWS),
              (std::vector<std::string>{"CHF", "EUR", "GBP", "JPY", "USD"}));
    EXPECT_TRUE(currencies_present({}).empty());
}

// The texts a page writes: the four levels, then everything else as no level.
TEST(ImpactRank, LevelsInOrderThenEverythingElse) {
    struct Case {
        const char* impact;
        std::size_t rank;
    };
    // Page texts must match in letter case: "high" ranks 4 like any unknown text, not 0 like
    // "High".
    for (const Case& c :
         {Case{"High", 0}, Case{"Medium", 1}, Case{"Low", 2}, Case{"Non-Economic", 3}, Case{"", 4},
          Case{"high", 4}, Case{"Severe", 4}}) {
        EXPECT_EQ(impact_rank(impact_labelled(c.impact)), c.rank) << c.impact;
    }
}

TEST(ImpactLevelNamed, CommandLineWords) {
    struct Case {
        const char* word;
        std::optional<Impact> level;
    };
    // Words typed by the user are read more loosely than page texts: case and outer blanks are
    // ignored. The word none is a real choice, the level of unrated rows, whereas an empty or
    // unknown word gives no result at all. The hyphen in non-economic is required.
    for (const Case& c :
         {Case{"high", Impact::high}, Case{"MEDIUM", Impact::medium}, Case{" Low ", Impact::low},
          Case{"non-economic", Impact::non_economic}, Case{"Non-Economic", Impact::non_economic},
          Case{"none", Impact::none}, Case{"NONE", Impact::none}, Case{"", std::nullopt},
          Case{"noneconomic", std::nullopt}, Case{"red", std::nullopt},
          Case{"not rated", std::nullopt}}) {
        // The quotes make blanks in the word visible in a failure message.
        EXPECT_EQ(impact_level_named(c.word), c.level) << '"' << c.word << '"';
    }
}

TEST(ShownValue, PublishedTextWhenGivenForTheThreeValueColumns) {
    // No published text is set for the consensus, so that column falls back to the plain 4.25,
    // while the other two prefer the published form.
    EventRow r;
    r.event = "Rate";
    r.actual = "4.5";
    r.consensus = "4.25";
    r.previous = "4";
    r.published_actual = "4.50%";
    r.published_previous = "4.00%";
    EXPECT_EQ(shown_value(r, "Actual"), "4.50%");
    EXPECT_EQ(shown_value(r, "Consensus"), "4.25");
    EXPECT_EQ(shown_value(r, "Previous"), "4.00%");
    EXPECT_EQ(shown_value(r, "Event"), "Rate");
    EXPECT_EQ(shown_value(r, "Impact"), "");
}

using Codes = std::vector<std::string>;

Codes codes(const FacetSet& set) {
    return {set.begin(), set.end()};
}

TEST(CurrencyChoices, TheMajorsAreListedBeforeAnyRowAndKeptCodesAreNormalised) {
    const CurrencyChoices fresh;
    EXPECT_EQ(codes(fresh.known), (Codes{"AUD", "CAD", "CHF", "EUR", "GBP", "JPY", "NZD", "USD"}));
    EXPECT_FALSE(fresh.narrowed());

    // The first list holds codes known from before, the second those switched off. Blanks and case
    // are normalised and the empty code is dropped. MXN appears just in the second list but
    // becomes known as well.
    const CurrencyChoices kept({" cny ", "", "BRL"}, {"jpy", "MXN"});
    EXPECT_EQ(codes(kept.known),
              (Codes{"AUD", "BRL", "CAD", "CHF", "CNY", "EUR", "GBP", "JPY", "MXN", "NZD", "USD"}));
    EXPECT_EQ(codes(kept.off), (Codes{"JPY", "MXN"}));
}

// A currency seen for the first time: ticked unless the list is narrowed and new ones are
// hidden; one seen before keeps its tick whatever the policy.
TEST(CurrencyChoices, ANewCurrencyComesInTickedOnlyWhenNothingIsNarrowedOrNewOnesAreShown) {
    struct Case {
        const char* name;
        Codes off;
        NewCurrencies policy;
        Codes off_after;
    };
    // Each case sees the same new codes, CNY and BRL. With JPY off and new ones hidden, both join
    // the off set; with nothing off, the hidden policy has no effect. JPY and USD keep their own
    // tick under either policy.
    const std::vector<Case> cases = {
        {"all ticked, hidden", {}, NewCurrencies::hidden, {}},
        {"narrowed, hidden", {"JPY"}, NewCurrencies::hidden, {"BRL", "CNY", "JPY"}},
        {"narrowed, shown", {"JPY"}, NewCurrencies::shown, {"JPY"}},
        {"major switched off stays off", {"USD"}, NewCurrencies::shown, {"USD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No kept codes are given, so JPY and USD are known here as majors.
        CurrencyChoices choices({}, c.off);
        // Returns just the new codes, in capitals, once each and in order of first appearance: usd
        // and JPY are known, the empty one is skipped, and the second CNY is a repeat. Hence CNY
        // comes before BRL.
        const Codes added = choices.see({"usd", "CNY", "", "brl", "CNY", "JPY"}, c.policy);
        EXPECT_EQ(added, (Codes{"CNY", "BRL"}));
        EXPECT_EQ(codes(choices.off), c.off_after);
        EXPECT_TRUE(choices.known.contains("BRL"));
        // The first call recorded both codes, so a second sighting reports nothing new.
        EXPECT_TRUE(choices.see({"BRL", "CNY"}, c.policy).empty()) << "seen before";
    }
}

} // namespace
} // namespace tidewell
