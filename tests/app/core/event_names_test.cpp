/*
 * Checks the comparison of event names that two calendars spell differently. name_words turns a
 * name into a sorted list of folded words, each marked if it is one that a calendar may leave out,
 * and name_similarity scores two names from 0 to 1. The tests cover the word lists first, then the
 * scores.
 */
#include "app/core/rows/event_names.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// Leaves out the mark of each word, so the two spellings are compared by their words alone.
std::vector<std::string> texts(const std::vector<NameWord>& words) {
    std::vector<std::string> result;
    for (const NameWord& word : words) {
        result.push_back(word.text);
    }
    return result;
}

TEST(NameWords, BringBothSpellingsToOneSetOfWords) {
    struct Case {
        std::string_view site;
        std::string_view widget;
    };
    const Case cases[] = {
        {"CPI m/m", "Consumer Price Index (MoM)"},
        {"CPI y/y", "Consumer Price Index (YoY)"},
        {"GDP q/q", "Gross Domestic Product (QoQ)"},
        {"PPI m/m", "Producer Price Index MoM"},
        {"Unemployment Claims", "Initial Jobless Claims"},
        {"Non-Farm Employment Change", "Nonfarm Payrolls"},
        {"Manufacturing PMI", "Manufacturing Purchasing Managers' Index"},
        {"Retail Sales m/m", "Retail Sales (MoM)"},
        {"Federal Funds Rate", "Fed Interest Rate Decision"},
        {"Crude Oil Inventories", "EIA Crude Oil Stocks Change"},
        {"ECB President Lagarde Speaks", "ECB's President Lagarde Speech"},
        {"ECB President Lagarde Speaks", "ECB\u2019s President Lagarde speech"},
        {"Tokyo Core CPI y/y", "Tokyo Consumer Price Index ex Fresh Food (YoY)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " / " + std::string(c.widget));
        // Order counts in this comparison; the lists can match because name_words sorts them,
        // whichever way round a calendar wrote its words.
        EXPECT_EQ(texts(name_words(c.site)), texts(name_words(c.widget)));
        EXPECT_DOUBLE_EQ(name_similarity(c.site, c.widget), 1.0);
    }
}

TEST(NameWords, AreFoldedSortedAndMarkTheWordsOneSideLeavesOut) {
    EXPECT_EQ(
        name_words("German Final CPI m/m"),
        (std::vector<NameWord>{{"cpi", false}, {"final", true}, {"german", true}, {"mom", false}}));
    // Dots inside an abbreviation vanish rather than split it, so s.a. is the one word sa.
    EXPECT_EQ(name_words("Employment Change s.a."),
              (std::vector<NameWord>{{"change", false}, {"employment", false}, {"sa", true}}));
    EXPECT_TRUE(name_words(" -- ").empty());
}

TEST(NameSimilarity, ScoresWordsInCommonAndLetLeftOutWordsWeighLittle) {
    struct Case {
        std::string_view a;
        std::string_view b;
        double low; // the score lies in [low, high]
        double high;
    };
    // A band of 0.79 to 0.81 fits twice the shared words over all words: Core CPI m/m has three,
    // CPI m/m two, and they share two, so 4 / 5 is 0.8.
    const Case cases[] = {
        // Words one side leaves out cost little.
        {"German ZEW Economic Sentiment", "ZEW Economic Sentiment", 0.95, 0.99},
        {"German ZEW Economic Sentiment", "ZEW Survey \u2013 Economic Sentiment", 0.84, 0.85},
        {"Flash Manufacturing PMI", "Manufacturing PMI", 0.95, 0.99},
        {"French Final CPI m/m", "Consumer Price Index (MoM)", 0.9, 0.99},
        // Words of content count in full.
        {"Core CPI m/m", "CPI m/m", 0.79, 0.81},
        {"Building Permits", "Building Permits Change", 0.79, 0.81},
        // Nothing in common.
        {"Trade Balance", "Unemployment Rate", 0.0, 0.0},
        {"Unemployment Claims", "Unemployment Rate", 0.0, 0.0},
        // Different periods are different figures, whatever else they share.
        {"CPI m/m", "Consumer Price Index (YoY)", 0.0, 0.0},
        {"Retail Sales q/q", "Retail Sales y/y", 0.0, 0.0},
        // A period one side leaves out is just a word.
        {"Retail Sales", "Retail Sales (MoM)", 0.79, 0.81},
        {"", "", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        const double score = name_similarity(c.a, c.b);
        EXPECT_GE(score, c.low);
        EXPECT_LE(score, c.high);
        // The table gives each pair one way round; the score must not depend on which name comes
        // first.
        EXPECT_DOUBLE_EQ(score, name_similarity(c.b, c.a));
    }
}

} // namespace
} // namespace tidewell
