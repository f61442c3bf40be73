// Cutting Qt's font-directory warning out of what loading wrote.
#include "launcher/font_warning.hpp"

#include <gtest/gtest.h>

namespace tidewell::launcher {
namespace {

// Built from the launcher's own marker constants, so the cases follow a change to them. The line
// break inside means the cut has to span lines.
const std::string BLOCK = std::string(FONT_WARNING_START) +
                          " /opt/qt6/lib/fonts.\nNote that Qt no longer ships fonts. " +
                          std::string(FONT_WARNING_END);
// The block with a logging category in front, which has to go together with the block.
const std::string CATEGORY_BLOCK = "qt.qpa.fonts: " + BLOCK;

// The name becomes part of the test's name, so it has to be unique and hold only characters that
// googletest accepts there.
struct Case {
    const char* name;
    std::string warnings;
    std::string expected;
};

class FontFallbackWarning : public ::testing::TestWithParam<Case> {};

TEST_P(FontFallbackWarning, Removed) {
    EXPECT_EQ(_without_font_fallback_warning(GetParam().warnings), GetParam().expected);
}

// The text before and after the cut is trimmed and joined by one line break: "x\n\n", the block
// and " y" give "x\ny". An empty side adds no line break, so OnlyBefore gives just "before".
// Without a start marker followed by an end marker, the text is only trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontFallbackWarning,
    ::testing::Values(
        Case{"Empty", "", ""}, Case{"OnlyWhiteSpace", " \n\t\u00a0", ""},
        Case{"NoMarkersTrimmed", "\n  plain warning\n second line \n",
             "plain warning\n second line"},
        Case{"OnlyTheBlock", "\n" + BLOCK + "\n", ""},
        Case{"TextAroundTheBlock", "x\n\n" + BLOCK + " y", "x\ny"},
        Case{"OnlyBefore", "  before\n" + BLOCK + "\n", "before"},
        Case{"OnlyAfter", BLOCK + "\n after \n", "after"},
        Case{"CategoryFormStartsEarlier", "a\n" + CATEGORY_BLOCK + "\nb", "a\nb"},
        Case{"EarlierMarkerWinsWhenBothAppear",
             "a\n" + std::string(FONT_WARNING_START) + " one\nmiddle " + CATEGORY_BLOCK + "\nb",
             "a\nb"},
        Case{"StartWithoutEndIsNotCut", " a\n" + std::string(FONT_WARNING_START) + " /x.\n b ",
             "a\n" + std::string(FONT_WARNING_START) + " /x.\n b"},
        Case{"EndOnlyBeforeStartDoesNotCount",
             std::string(FONT_WARNING_END) + "\n" + std::string(FONT_WARNING_START) + " /x.",
             std::string(FONT_WARNING_END) + "\n" + std::string(FONT_WARNING_START) + " /x."},
        Case{"OnlyTheFirstBlockGoes", "a\n" + BLOCK + "\nb\n" + BLOCK + "\n", "a\nb\n" + BLOCK},
        Case{"NoBreakSpaceTrimmed", "\u00a0x\u00a0" + BLOCK + "\u3000y\u3000", "x\ny"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tidewell::launcher
