// Markup nested past the parser's comfortable depth is flattened before parsing; ordinary
// markup goes through untouched.
#include "base/html/document.hpp"
#include "base/html/nesting_limit.hpp"
#include "support/fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using base::html::limit_nesting;
using base::html::NestingLimits;

std::string repeat(const std::string& piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// The innermost content sits below exactly the given number of open divs, so the depth can be
// compared directly with a limit.
std::string nested(const std::string& inner, std::size_t depth) {
    return repeat("<div>", depth) + inner + repeat("</div>", depth);
}

// Small limits keep the expected markup short. The table limit is higher than the general one, so
// the cases can tell which of the two was applied.
const NestingLimits SMALL{.max_depth = 8, .max_table_depth = 16};

// An empty optional means that the markup needs no change. Eight levels equal max_depth, so the
// limit is inclusive. Most other cases repeat a tag 50 times, far past both limits, and would fail
// if siblings, void elements or tags inside text were counted as nesting.
TEST(NestingLimit, MarkupWithinTheLimitsIsLeftAlone) {
    struct Case {
        const char* name;
        std::string markup;
    };
    const Case cases[] = {
        {"eight levels", nested("x", 8)},
        {"unclosed list items are siblings", "<ul>" + repeat("<li>item", 50) + "</ul>"},
        {"unclosed cells and rows are siblings",
         "<table>" + repeat("<tr><td>a<td>b<th>c", 50) + "</table>"},
        {"unclosed paragraphs", repeat("<p>text", 50)},
        {"self-closing SVG shapes", "<svg>" + repeat("<path d=\"M0 0\"/>", 50) + "</svg>"},
        {"tags inside script text", "<script>" + repeat("<div>", 50) + "</script>"},
        {"tags inside comments", "<!--" + repeat("<div>", 50) + "-->"},
        {"void elements", repeat("<br><img src=\"a\"><input>", 50)},
        {"a stray end tag closes nothing", repeat("</div>", 50) + nested("x", 8)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(limit_nesting(c.markup, SMALL).has_value()) << c.name;
    }
}

TEST(NestingLimit, ReferencePageIsLeftAloneAtTheDefaultLimits) {
    const auto fixtures = tidewell::test::shared_fixtures_dir();
    if (!fixtures) {
        // The skip macro returns from the test, so the optional is not dereferenced below when
        // there is no fixtures directory.
        GTEST_SKIP() << "no reference pages beside the project";
    }
    const std::string page = tidewell::test::read_file(*fixtures / "calendar-site-day-page.html");
    // An empty page would also be within the limits and would let the test pass without checking
    // anything.
    ASSERT_FALSE(page.empty());
    EXPECT_FALSE(limit_nesting(page).has_value());
}

// Twelve levels against a limit of eight lose four opening tags and their four end tags, while the
// content stays. In the table case the table then starts at level 9 and its span is at level 13,
// still within the table limit of 16. In the unclosed case nine divs are opened and eight closed:
// the first end tag belongs to the removed ninth div and goes with it, which leaves eight opening
// and seven end tags.
TEST(NestingLimit, TagsPastTheLimitAreRemovedWithTheirEndTags) {
    struct Case {
        const char* name;
        std::string markup;
        std::string expected;
    };
    const std::string table = "<table><tbody><tr><td><span>v</span></td></tr></tbody></table>";
    const Case cases[] = {
        {"content moves up to the last kept level", nested("x", 12), nested("x", 8)},
        {"a table keeps its parts and content up to the table limit", nested(table, 12),
         nested(table, 8)},
        {"a tag with '>' inside a quoted attribute goes whole",
         nested("<span title=\"a>b\">x</span>", 8), nested("x", 8)},
        {"tags past the limit inside a kept sibling list",
         repeat("<div>", 8) + "<b>1</b><i>2</i>" + repeat("</div>", 8),
         repeat("<div>", 8) + "12" + repeat("</div>", 8)},
        // The first end tag closes the innermost element, as the parser reads it.
        {"an unclosed element past the limit", nested("<div>x", 8),
         repeat("<div>", 8) + "x" + repeat("</div>", 7)},
    };
    for (const auto& c : cases) {
        const auto limited = limit_nesting(c.markup, SMALL);
        ASSERT_TRUE(limited.has_value()) << c.name;
        EXPECT_EQ(*limited, c.expected) << c.name;
    }
    // Inside a table the deeper limit applies, and past it the tags go too.
    const auto deep_in_table =
        limit_nesting("<table><tr><td>" + nested("y", 20) + "</td></tr></table>", SMALL);
    ASSERT_TRUE(deep_in_table.has_value());
    // The table, row and cell take three of the 16 levels, which leaves room for 13 of the 20
    // divs.
    EXPECT_EQ(*deep_in_table, "<table><tr><td>" + nested("y", 13) + "</td></tr></table>");
}

// Goes through Document instead of calling limit_nesting, which shows that the document applies
// the default limits itself. The cell has to survive with its text, and the number of divs left
// shows that the flattening took place.
TEST(NestingLimit, DocumentFindsTheTableInsideAHundredThousandLevels) {
    const std::string markup = nested(
        "<table class=\"calendar__table\"><tr><td class=\"c\"> value </td></tr></table>", 100'000);
    const base::html::Document document(markup);
    const auto cell = document.first_descendant("td", "c");
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->stripped_text(), "value");
    EXPECT_LE(document.descendants("div").size(), NestingLimits{}.max_depth);
}

} // namespace
