// The one table of sources and time frames: every label the window shows leads to the key the
// fetch takes, and only the keys are accepted as keys.
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/rows/row_kinds.hpp"
#include "app/core/zones/refresh_plan.hpp"

#include <gtest/gtest.h>
#include <set>

namespace tidewell {
namespace {

TEST(FetchChoices, SourceTextsNameTheirSourceOnceTrimmedAndLowerCased) {
    struct Case {
        const char* text;
        std::optional<Source> source;
    };
    const Case cases[] = {
        {"FX Street", Source::calendar_widget},
        {"  fx STREET\t", Source::calendar_widget},
        {"quillon", Source::calendar_widget},
        {"Forex Factory", Source::calendar_site},
        {"\u00a0FOREX factory\u00a0", Source::calendar_site},
        {"Orrery", Source::calendar_site},
        {"Both", Source::both},
        {" BOTH ", Source::both},
        {"Investing", std::nullopt},
        {"fxstreet", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(source_named(c.text), c.source) << c.text;
    }
    EXPECT_EQ(source_labels(), (std::vector<std::string>{"FX Street", "Forex Factory", "Both"}));
}

TEST(FetchChoices, TimeFrameLabelsLeadToKeysThatAreComparedExactly) {
    struct Case {
        const char* label;
        std::optional<std::string_view> key;
    };
    const Case cases[] = {
        {"Today", "today"},       {"This week", "week"},
        {"This month", "month"},  {"Specific dates", "specific"},
        {"today", std::nullopt},  {"This Week", std::nullopt},
        {" Today", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeframe_key(c.label), c.key) << c.label;
    }
    for (const char* key : {"today", "week", "month", "specific"}) {
        EXPECT_TRUE(is_timeframe_key(key)) << key;
    }
    for (const char* text : {"Today", "Week", " week", "specific dates", ""}) {
        EXPECT_FALSE(is_timeframe_key(text)) << text;
    }
    EXPECT_EQ(timeframe_labels(),
              (std::vector<std::string>{"Today", "This week", "This month", "Specific dates"}));
}

// Each value of a table reads back from its key and from its label, and no two values share
// either: a key or label copied onto a second entry would send one choice to the other.
template <typename Value, std::size_t N>
void expect_round_trips(const std::array<Choice<Value>, N>& table, const char* name) {
    std::set<std::string_view> keys;
    std::set<std::string_view> labels;
    std::set<Value> values;
    for (const Choice<Value>& choice : table) {
        SCOPED_TRACE(std::string(name) + " " + std::string(choice.key));
        EXPECT_EQ(value_keyed<Value>(table, choice.key), choice.value);
        EXPECT_EQ(value_labelled<Value>(table, choice.label), choice.value);
        EXPECT_EQ(choice_of<Value>(table, choice.value).key, choice.key);
        EXPECT_FALSE(choice.key.empty());
        keys.insert(choice.key);
        labels.insert(choice.label);
        values.insert(choice.value);
    }
    EXPECT_EQ(keys.size(), N) << name;
    EXPECT_EQ(labels.size(), N) << name;
    EXPECT_EQ(values.size(), N) << name;
}

TEST(ChoiceTables, KeysAndLabelsLeadBackToTheirValue) {
    expect_round_trips(TIMEFRAME_CHOICES, "time frame");
    expect_round_trips(REFRESH_MODE_CHOICES, "refresh");
    expect_round_trips(IMPACT_CHOICES, "impact");
    expect_round_trips(OUTCOME_CHOICES, "outcome");
    expect_round_trips(ROW_SOURCES_CHOICES, "sources");
    for (const SourceChoice& choice : SOURCE_CHOICES) {
        EXPECT_EQ(source_named(label_of(choice.source)), choice.source) << choice.label;
        EXPECT_EQ(source_named(key_of(choice.source)), choice.source) << choice.key;
    }
}

// The texts files and pages hold map to the typed values, and back to the same bytes; any other
// text is no level, no judgement and no merge.
TEST(RowKinds, TextsOfPagesAndFilesReadAsTheirValue) {
    struct Case {
        const char* text;
        Impact impact;
        Outcome outcome;
        RowSources sources;
    };
    const Case cases[] = {
        {"High", Impact::high, Outcome::none, RowSources::single},
        {"Non-Economic", Impact::non_economic, Outcome::none, RowSources::single},
        {"better", Impact::none, Outcome::better, RowSources::single},
        {"worse", Impact::none, Outcome::worse, RowSources::single},
        {"Forex Factory, FX Street", Impact::none, Outcome::none, RowSources::both},
        {"FX Street", Impact::none, Outcome::none, RowSources::widget},
        {"high", Impact::none, Outcome::none, RowSources::single},
        {"Better", Impact::none, Outcome::none, RowSources::single},
        {"", Impact::none, Outcome::none, RowSources::single},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(impact_labelled(c.text), c.impact);
        EXPECT_EQ(outcome_labelled(c.text), c.outcome);
        EXPECT_EQ(sources_labelled(c.text), c.sources);
    }
    for (const auto& choice : IMPACT_CHOICES) {
        EXPECT_EQ(label_of(impact_labelled(choice.label)), choice.label);
    }
    EXPECT_EQ(label_of(Impact::none), "");
    EXPECT_EQ(label_of(Outcome::none), "");
    EXPECT_EQ(label_of(RowSources::single), "");
}

// A label is no key and a key no label: a menu text kept where a key belongs is not taken.
TEST(FetchChoices, KeysAndLabelsAreNotMixedUp) {
    EXPECT_EQ(timeframe_keyed("week"), Timeframe::week);
    EXPECT_EQ(timeframe_keyed("This week"), std::nullopt);
    EXPECT_EQ(timeframe_labelled("This week"), Timeframe::week);
    EXPECT_EQ(timeframe_labelled("week"), std::nullopt);
    EXPECT_EQ(refresh_mode_keyed("at_releases"), RefreshMode::at_releases);
    EXPECT_EQ(refresh_mode_keyed("At releases"), std::nullopt);
    EXPECT_EQ(refresh_mode_for("at_releases"), std::nullopt);
}

} // namespace
} // namespace tidewell
