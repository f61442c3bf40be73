#include "base/text/text.hpp"

#include <gtest/gtest.h>

namespace base::text {
namespace {

struct TrimCase {
    const char* input;
    const char* expected;
};

TEST(TextTrim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    const TrimCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"  usd  ", "usd"},
        {"\t\n usd\r\n", "usd"},
        {"\u00a0usd\u00a0", "usd"},         // no-break space
        {"\u2003\u3000usd\u202f", "usd"},   // em space, ideographic space, narrow nbsp
        {"\u0085usd\u2028", "usd"},         // next line, line separator
        {"a \u00a0 b", "a \u00a0 b"},       // inner space stays
        {"\u200busd", "\u200busd"},         // zero-width space is not white space
        {"\xff usd \xfe", "\xff usd \xfe"}, // invalid bytes are kept and stop the trim
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(TextSplitWords, SplitsAtRunsOfUnicodeWhiteSpace) {
    EXPECT_EQ(split_words("  Mon\tJan \u00a0 5  "), (std::vector<std::string>{"Mon", "Jan", "5"}));
    EXPECT_TRUE(split_words(" \u2002 ").empty());
    EXPECT_EQ(split_words("one"), std::vector<std::string>{"one"});
}

TEST(TextCase, LowerCasesAndFoldsFullUnicode) {
    EXPECT_EQ(to_lower("FX Street"), "fx street");
    EXPECT_EQ(to_lower("ÄÖÜ ÉTÉ"), "äöü été");
    EXPECT_EQ(case_fold("Straße"), "strasse");
    EXPECT_EQ(case_fold("STRASSE"), "strasse");
    EXPECT_EQ(case_fold("ΣΊΣΥΦΟΣ"), case_fold("σίσυφος"));
    EXPECT_EQ(ascii_lower("ÄB"), "Äb");
}

TEST(TextCodePoints, CountsAndCutsByCodePoint) {
    EXPECT_EQ(code_point_count("aß€😀"), 4u);
    EXPECT_EQ(first_code_points("aß€😀x", 4), "aß€😀");
    EXPECT_EQ(first_code_points("ab", 5), "ab");
}

} // namespace
} // namespace base::text
