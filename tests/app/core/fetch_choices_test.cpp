// The one table of sources and time frames: every label the window shows leads to the key the
// fetch takes, and only the keys are accepted as keys.
#include "app/core/rows/fetch_choices.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tidewell
