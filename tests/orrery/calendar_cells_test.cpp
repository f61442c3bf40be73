/*
 * Checks the kind and text that CalendarCells reads for table cells against a slow, plain
 * reference that serialises each cell and searches its markup. Pages are generated from a seed,
 * compared as they are, then compared again after random edits. Each td is read with and without a
 * name already set, and the texts are checked once more after the table's other cells have been
 * read. A second test pins hand-written cells to fixed kinds, which holds the reference to account
 * as well.
 */
#include "base/html/document.hpp"
#include "orrery/calendar_cells.hpp"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrery::calendar_parser {
namespace {

// The cell classification as first written: each cell's markup serialised on its own,
// lower-cased and searched for the words in order.
CellKind reference_kind(const base::html::Element& cell, bool name_is_set) {
    // The markup takes in the cell's own tag, attributes, comments and nested elements, so a word
    // in any of them counts.
    std::string markup = cell.markup();
    // Only ASCII letters are lowered. The bytes of characters such as U+212A stay as they are and
    // cannot turn into a plain letter.
    for (char& c : markup) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const auto mentions = [&](std::string_view word) {
        return markup.find(word) != std::string::npos;
    };
    // A cell with both "event" and "actual" is Event while the name is unset and Actual once it is
    // set.
    if (!name_is_set && mentions("event")) {
        return CellKind::Event;
    }
    // The order decides when a cell holds several words: one with both "date" and "time" is Date.
    const std::pair<std::string_view, CellKind> words[] = {
        {"date", CellKind::Date},         {"time", CellKind::Time},
        {"currency", CellKind::Currency}, {"actual", CellKind::Actual},
        {"forecast", CellKind::Forecast}, {"previous", CellKind::Previous}};
    for (const auto& [word, kind] : words) {
        if (mentions(word)) {
            return kind;
        }
    }
    return CellKind::Other;
}

// Pieces that spell the words whole, split, in other letter cases, next to entities and
// characters that markup() writes escaped, so that words run across text nodes, tags,
// attributes and comments.
const std::vector<std::string> pieces = {
    "event",    "Ev",    "ent",    "DATE",   "da",  "te",         "ti",     "me",   "time",
    "cur",      "rency", "CURRE",  "NCY",    "act", "ual",        "Actual", "fore", "cast",
    "Forecast", "prev",  "ious",   "PREVIO", "us",  "calendar__", "&amp;",  "&lt;", "\"",
    "'",        " ",     "\u0130", "\u212A", "x",   "4.5%"};

// Each choice is drawn from the one seeded generator, so within a build a seed gives the same page
// again.
class PageMaker {
public:
    explicit PageMaker(unsigned seed)
        : random_(seed) {}

    std::string page() {
        std::string out = "<table>";
        for (int n = 0; n < 4; ++n) {
            element(out, 0);
        }
        return out + "</table>";
    }

private:
    // Gives 0 to n - 1. n has to be at least 1, as n - 1 would wrap round for 0.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    const std::string& piece() { return pieces[pick(pieces.size())]; }

    // Joins 0 to `most` pieces with nothing between them, so "Ev" and "ent" can meet as "Event".
    std::string words(std::size_t most) {
        std::string out;
        for (std::size_t n = pick(most + 1); n > 0; --n) {
            out += piece();
        }
        return out;
    }

    // Appends one random element and its children to `out`. Above depth 6 it makes 0 to 4
    // children, from there at most one, and from depth 12 no nested elements, which bounds the
    // recursion.
    void element(std::string& out, int depth) {
        static const std::vector<std::string> tags = {
            "tr", "td",  "td", "td",     "span",  "div", "table", "abbr",
            "b",  "img", "br", "script", "style", "svg", "th",    "tbody"};
        const std::string& tag = tags[pick(tags.size())];
        out += "<" + tag;
        for (std::size_t n = pick(3); n > 0; --n) {
            out += pick(2) == 0 ? " class=\"" + words(3) + "\""
                                : " data-" + words(1) + "='" + words(2) + "'";
        }
        out += ">";
        for (std::size_t n = pick(depth < 6 ? 5 : 2); n > 0; --n) {
            // Values 3 and 4 nest an element. Value 2 does so too, unless the tag is a table above
            // depth 12 or an svg.
            switch (pick(5)) {
            case 0:
                out += words(3);
                break;
            case 1:
                out += "<!--" + words(2) + "-->";
                break;
            case 2:
                if (tag == "table" && depth < 12) {
                    // Text inside a table but outside its cells is moved in front of the
                    // table, where the two halves become neighbouring text pieces.
                    static const std::pair<const char*, const char*> halves[] = {
                        {"ev", "ent"},  {"da", "te"},     {"ti", "me"},    {"cur", "rency"},
                        {"act", "ual"}, {"fore", "cast"}, {"prev", "ious"}};
                    const auto& [first, second] = halves[pick(std::size(halves))];
                    out += first;
                    element(out, depth + 1);
                    out += second;
                    break;
                }
                // HTML reads CDATA sections as text only inside foreign content such as svg;
                // elsewhere they become comments.
                if (tag == "svg") {
                    out += "<![CDATA[" + words(2) + "]]>";
                    break;
                }
                [[fallthrough]];
            default:
                if (depth < 12) {
                    element(out, depth + 1);
                }
            }
        }
        // About one element in six is left open, so the parser has to decide where it ends.
        if (pick(6) != 0) {
            out += "</" + tag + ">";
        }
    }

    std::mt19937 random_;
};

// Random edits of a page: characters that break or make tags and words.
std::string mutate(std::string page, unsigned seed) {
    // A generator of its own, seeded with the page's number, so that one seed accounts for both
    // the page and its edits.
    std::mt19937 random(seed);
    const std::string inserts[] = {"<",   ">",     "</td>", "<td>", "\"", "'", "=", "<!--",
                                   "-->", "event", "e",     "<tr>", "&",  "/", "\0"};
    // Erasing can empty the page, and size() - 1 would then wrap round, so the loop stops there.
    for (int edit = 0; edit < 8 && !page.empty(); ++edit) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, page.size() - 1)(random);
        switch (random() % 3) {
        case 0:
            // Removes 1 to 4 bytes, or fewer at the end of the page, where erase stops by itself.
            page.erase(at, 1 + random() % 4);
            break;
        case 1:
            page.insert(at, inserts[random() % std::size(inserts)]);
            break;
        default:
            // Any byte value can land here, so edited pages may hold invalid UTF-8.
            page[at] = static_cast<char>(random() % 256);
        }
    }
    return page;
}

void compare_cells(const std::string& page, std::set<CellKind>& kinds_seen) {
    const base::html::Document document(page);
    // The cells of a nested table are descendants of the outer one too, so they are read once
    // through each table's CalendarCells.
    for (const base::html::Element& table : document.descendants("table")) {
        const CalendarCells cells(table);
        // A row keeps the texts of its cells while it reads the next ones: each text read must
        // stay as it was until the cells go.
        std::vector<std::pair<std::string_view, std::string>> texts_read;
        for (const base::html::Element& cell : table.descendants("td")) {
            for (const bool name_is_set : {false, true}) {
                const auto [kind, text] = cells.read(cell, name_is_set);
                EXPECT_EQ(kind, reference_kind(cell, name_is_set)) << cell.markup();
                EXPECT_EQ(text, cell.stripped_text()) << cell.markup();
                kinds_seen.insert(kind);
                // Pairs the returned view with a separately made copy, so that a view whose
                // storage was later changed shows up in the loop below.
                texts_read.emplace_back(text, cell.stripped_text());
            }
        }
        for (const auto& [text, expected] : texts_read) {
            EXPECT_EQ(text, expected);
        }
    }
}

TEST(CalendarCells, ReadLikeEachCellSerialisedOnItsOwn) {
    std::set<CellKind> kinds_seen;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const std::string page = PageMaker(seed).page();
        compare_cells(page, kinds_seen);
        compare_cells(mutate(page, seed), kinds_seen);
        // Stops at the first seed that fails, so the message names the page to look at. For a
        // failure after the edits, it shows the page before them.
        if (HasFailure()) {
            FAIL() << "page of seed " << seed << ": " << page;
        }
    }
    // Event, the six words and Other make eight. Without this check, pages that never held some
    // kind would still pass.
    EXPECT_EQ(kinds_seen.size(), 8u) << "the pages should hold cells of every kind";
}

// A word counts only when it is unbroken in the markup: "ev<b>ent</b>" is Other because the tag
// splits it, while "x<b></b>previous" is Previous. Text in a nested table counts for the outer
// cell, but text in a neighbouring cell does not.
TEST(CalendarCells, WordsOnlyWhereTheCellsMarkupSpellsThem) {
    struct Case {
        const char* markup; // of a table whose first cell is read
        CellKind kind;
    };
    const Case cases[] = {
        {"<table><tr><td>ev<b>ent</b></td></tr></table>", CellKind::Other},
        {"<table><tr><td>ev<!---->ent</td></tr></table>", CellKind::Other},
        {"<table><tr><td>a<b>ti</b>me</td></tr></table>", CellKind::Other},
        {"<table><tr><td title=\"TI\">ME</td></tr></table>", CellKind::Other},
        {"<table><tr><td class=\"fore\"><span class=\"cast\"></span></td></tr></table>",
         CellKind::Other},
        {"<table><tr><td>cur<span>rency</span></td></tr></table>", CellKind::Other},
        {"<table><tr><td>Cur&amp;rency</td></tr></table>", CellKind::Other},
        {"<table><tr><td>x</td><td>Currency</td></tr></table>", CellKind::Other},
        {"<table><tr><td>x<b></b>previous</td></tr></table>", CellKind::Previous},
        {"<table><tr><td><table><tr><td>Actual</td></tr></table></td></tr></table>",
         CellKind::Actual},
        {"<table><tr><td data-x='FORECAST'>1</td></tr></table>", CellKind::Forecast},
        {"<table><tr><td><!--date--></td></tr></table>", CellKind::Date},
        {"<table><tr><td><script>t='<time>'</script></td></tr></table>", CellKind::Time},
        {"<table><tr><td><b>E</b><i>v</i><u>e</u><s>n</s><q>t</q></td></tr></table>",
         CellKind::Other},
        {"<table><tr><td>E<i>v</i>e</td></tr></table>", CellKind::Other},
        // Text moved out of a table lands beside other text as separate pieces.
        {"<table><tr><td><table>ev<tr><td>x</td></tr>ent</table></td></tr></table>",
         CellKind::Event},
        {"<table><tr><td><table>TI<tr><td>x</td></tr>me<tr><td></td></tr></table></td></tr>"
         "</table>",
         CellKind::Time},
    };
    for (const auto& [markup, kind] : cases) {
        const base::html::Document document(markup);
        // Both searches take the first match, so in the nested cases the outer table and its outer
        // cell are read.
        const auto table = document.first_descendant("table");
        const auto cell = document.first_descendant("td");
        // Stops before the dereferences below if either element was not found.
        ASSERT_TRUE(table && cell) << markup;
        const CalendarCells cells(*table);
        EXPECT_EQ(cells.read(*cell, false).kind, kind) << markup;
        // The reference has to give the listed kind too, so a mistake shared by both readers would
        // fail the line above.
        EXPECT_EQ(cells.read(*cell, false).kind, reference_kind(*cell, false)) << markup;
    }
}

} // namespace
} // namespace orrery::calendar_parser
