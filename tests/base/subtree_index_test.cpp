#include "base/html/subtree_index.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace base::html {
namespace {

std::string lower_markup(const Element& element) {
    std::string markup = element.markup();
    for (char& c : markup) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return markup;
}

// Words that are prefixes, suffixes and parts of each other, and that hold characters markup
// writes escaped, against a search of each cell's own markup: a word found only through another
// word's partial match is still found, and entities count as the bytes written.
TEST(SubtreeIndex, WordsAgreeWithASearchOfEachElementsMarkup) {
    const std::vector<std::string> words = {"abcd", "bc",    "c",   "cab", "abab",
                                            "b\"a", "&amp;", "<td", "d>a"};
    const char* const pieces[] = {"a",    "b",  "c",  "d",        "AB",
                                  "Cd",   "ab", "\"", "&",        "<i>",
                                  "</i>", " ",  "ca", "<!--c-->", "<td class='ab\"'>",
                                  "</td>"};
    std::mt19937 random(17);
    for (int page = 0; page < 200; ++page) {
        std::string markup = "<table><tr>";
        for (int cell = 0; cell < 6; ++cell) {
            markup += "<td title='";
            for (int n = 0; n < 4; ++n) {
                markup += pieces[random() % std::size(pieces)];
            }
            markup += "'>";
            for (int n = 0; n < 10; ++n) {
                markup += pieces[random() % std::size(pieces)];
            }
            markup += "</td>";
        }
        markup += "</tr></table>";
        const Document document(markup);
        const auto table = document.first_descendant("table");
        ASSERT_TRUE(table);
        const SubtreeIndex index(*table, "td", words);
        for (const Element& cell : table->descendants("td")) {
            const std::string lowered = lower_markup(cell);
            std::uint32_t expected = 0;
            for (std::size_t w = 0; w < words.size(); ++w) {
                expected |= lowered.find(words[w]) != std::string::npos ? 1U << w : 0U;
            }
            const SubtreeIndex::Facts facts = index.facts(cell);
            EXPECT_EQ(facts.words, expected) << lowered;
            EXPECT_EQ(facts.stripped_text, cell.stripped_text()) << lowered;
        }
    }
}

// Rows with their own cells, gathered in the same pass, are the rows and then each row's cells
// found by separate searches: rows in rows, cells outside rows, rows without cells.
TEST(SubtreeIndex, GroupsAgreeWithSeparateSearches) {
    const Document document(
        "<table id=t><tr id=r1><td>a</td><td><table><tr id=r2><td>b</td></tr><tr id=r3></tr>"
        "</table></td></tr><caption><td>c</td></caption><tr id=r4><td>d<td>e</tr></table>"
        "<div><section id=s1><section id=s2></section><section id=s3><p>x</p></section>"
        "</section><p>y</p></div>");
    const auto html = document.first_descendant("html");
    ASSERT_TRUE(html);
    const std::pair<const char*, const char*> searches[] = {
        {"tr", "td"},           {"table", "tr"}, {"section", "p"},
        {"section", "section"}, {"x", "td"},     {"td", "x"}};
    for (const auto& [outer, inner] : searches) {
        const SubtreeIndex index(*html, inner, {"a"}, outer);
        const Element::Nested& nested = index.groups();
        const std::vector<Element> outers = html->descendants(outer);
        ASSERT_EQ(nested.outer.size(), outers.size()) << outer << " " << inner;
        for (std::size_t i = 0; i < outers.size(); ++i) {
            EXPECT_EQ(nested.outer[i].element, outers[i]) << outer << " " << i;
            const auto cells = nested.inner_of(nested.outer[i]);
            EXPECT_EQ(std::vector<Element>(cells.begin(), cells.end()),
                      outers[i].descendants(inner))
                << outer << " " << inner << " " << i;
        }
        EXPECT_EQ(nested.inner, html->descendants(inner)) << inner;
    }
    // The root is neither a group nor one of the groups' elements.
    const auto table = document.first_descendant("table");
    ASSERT_TRUE(table);
    const SubtreeIndex tables(*table, "table", {"a"}, "table");
    EXPECT_EQ(tables.groups().outer.size(), 1u);
    EXPECT_EQ(tables.groups().inner.size(), 1u);
    EXPECT_TRUE(SubtreeIndex(*table, "td", {"a"}).groups().outer.empty());
}

} // namespace
} // namespace base::html
