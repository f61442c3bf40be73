/*
 * Checks how calendar markup is turned into records. Small builders put cells into rows and rows
 * into a bare table, parse runs the client's parser on the text, and the records are compared
 * whole or field by field. Console output is captured where the parser's warnings matter, since
 * they tell which way the table was found. Two whole pages, one of them optional, check the same
 * rules together, and the last test guards an assumption about lower-casing on which the cell
 * search rests.
 */
#include "base/text/text.hpp"
#include "calendar_fixture_week.hpp"
#include "calendar_record_printer.hpp"
#include "orrery/forex_factory.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orrery {
namespace {

using tidewell::test::ConsoleCapture;

// One client serves all tests in this file; it is handed out as const, so no test can change it
// for the next.
const ForexFactory& client() {
    static const ForexFactory instance("unused-key", 0, true, base::Endpoints{});
    return instance;
}

// The document is a temporary that ends with this statement, so the returned records must not
// refer to its text.
std::vector<CalendarRecord> parse(const std::string& markup) {
    return client().parse_soup_data(base::html::Document(markup));
}

// A calendar cell as the site writes it: <td class="calendar__cell calendar__<kind>">.
std::string cell(const std::string& kind, const std::string& content) {
    return "<td class=\"calendar__cell calendar__" + kind + "\">" + content + "</td>";
}

// The rowspan is there for the site's shape. Rows below may still bring a date cell of their own,
// and the expected dates follow from the row order, not from the span.
std::string date_cell(const std::string& content) {
    return "<td rowspan=\"4\" class=\"calendar__cell calendar__date\">" + content + "</td>";
}

// The title sits two elements deep, so the name has to come from the text of the whole cell.
std::string event_cell(const std::string& title) {
    return "<td colspan=\"1\" class=\"calendar__cell calendar__event event\"><div "
           "class=\"calendar__event-wrapper\"><span class=\"calendar__event-title\">" +
           title + "</span></div></td>";
}

std::string row(const std::string& cells) {
    return "<tr class=\"calendar__row\">" + cells + "</tr>";
}

// A bare table, as the site's rendered fragment comes (no body, no sections).
std::string bare_table(const std::vector<std::string>& rows) {
    // Without a body and sections the parser takes its fallback path and prints two warnings,
    // no_body and few_sections.
    std::string markup = "<table class=\"calendar__table\">";
    for (const auto& r : rows) {
        markup += r;
    }
    return markup + "</table>";
}

// The empty console list matters as much as the records: it shows that the table was found through
// the body and its second section, without a fallback.
TEST(CalendarParser, ReadsAFullWeekPageOfTheSiteShape) {
    ConsoleCapture console;
    const auto markup = tidewell::test::read_file(tidewell::test::calendar_week_page_path());
    EXPECT_EQ(parse(markup), tidewell::test::calendar_week_page_records());
    EXPECT_EQ(console.lines(), std::vector<std::string>{});
}

// Each string in rows is a complete table row. Expected may be shorter, as rows without an event
// are dropped.
struct RowCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<CalendarRecord> expected;
};

// A row becomes a record when it has a name and also a currency or a time. An empty time cell
// takes the last time seen, or no value if there was none, while a missing time cell gives "". The
// date is carried in both situations, even from a row that is itself dropped.
TEST(CalendarParser, CarriesDatesAndTimesAndKeepsEventRows) {
    // The currency is the cell's text; the abbr title must not get into it.
    const std::string usd = cell("currency", "<abbr title=\"US dollar\"><span>USD</span></abbr>");
    // Some results are easy to misread. "mon" is not taken for a weekday because of its case, so
    // the date's pieces are joined as they stand to "monJan 12". The cell with both event-note and
    // calendar__forecast counts as the forecast, because the name is already set by then. In the
    // nested table the outer row also sees the inner cells: the later currency JPY replaces USD,
    // but the first name, Outer, stays. Number suffixes are cut off without scaling, so 215K reads
    // 215.0.
    const RowCase cases[] = {
        {"an empty date cell before any date gives \"\"; later ones the last date",
         {row(date_cell("") + cell("time", "1:00am") + usd + event_cell("A")),
          row(date_cell("<span class=\"date\">Wed <span>Jan 7</span></span>") +
              cell("time", "2:00am") + usd + event_cell("B")),
          row(date_cell("") + cell("time", "3:00am") + usd + event_cell("C"))},
         {{"", "1:00am", "USD", "A", 0LL, 0LL, 0LL, "", "", {}},
          {"Wed Jan 7", "2:00am", "USD", "B", 0LL, 0LL, 0LL, "", "", {}},
          {"Wed Jan 7", "3:00am", "USD", "C", 0LL, 0LL, 0LL, "", "", {}}}},
        {"a row without a date cell gets the last date, one without a time cell keeps \"\"",
         {row(date_cell("Thu<span>Jan 8</span>") + cell("time", "1:00am") + usd + event_cell("A")),
          row(cell("currency", "EUR") + event_cell("B"))},
         {{"Thu Jan 8", "1:00am", "USD", "A", 0LL, 0LL, 0LL, "", "", {}},
          {"Thu Jan 8", "", "EUR", "B", 0LL, 0LL, 0LL, "", "", {}}}},
        {"an empty time cell before any time has no value; kept only with a currency",
         {row(cell("time", "") + usd + event_cell("A")),
          row(cell("time", "") + cell("currency", "") + event_cell("B")),
          row(cell("time", "<div><!----> <!----><span>4:15pm</span></div>") + event_cell("C")),
          row(cell("time", "<div><!----> <!----></div>") + cell("currency", "") + event_cell("D"))},
         {{"", std::nullopt, "USD", "A", 0LL, 0LL, 0LL, "", "", {}},
          {"", "4:15pm", "", "C", 0LL, 0LL, 0LL, "", "", {}},
          {"", "4:15pm", "", "D", 0LL, 0LL, 0LL, "", "", {}}}},
        {"a row with a date but no name is dropped and its date carried",
         {row(date_cell("Fri <span>Jan 9</span>") + cell("time", "1:00am") + usd),
          row(cell("time", "2:00am") + usd + event_cell("B"))},
         {{"Fri Jan 9", "2:00am", "USD", "B", 0LL, 0LL, 0LL, "", "", {}}}},
        {"a row with a name but neither currency nor time is dropped",
         {row(event_cell("Holiday")), row(cell("currency", "") + event_cell("Gone")),
          row(usd + event_cell("Kept"))},
         {{"", "", "USD", "Kept", 0LL, 0LL, 0LL, "", "", {}}}},
        {"day-breaker rows and header rows give no records",
         {"<tr class=\"calendar__row calendar__row--day-breaker\"><td colspan=\"10\" "
          "class=\"calendar__cell\">Sat <span>Jan 10</span></td></tr>",
          "<tr><th>Time</th><th>Event</th></tr>", row(usd + event_cell("A"))},
         {{"", "", "USD", "A", 0LL, 0LL, 0LL, "", "", {}}}},
        {"weekday moved to the front; a date without weekday stays as it is",
         {row(date_cell("<span>Jan 6</span>") + usd + event_cell("A")),
          row(date_cell("<span>Jan 7</span><span>Tue</span>") + usd + event_cell("B")),
          row(date_cell("mon <span>Jan 12</span>") + usd + event_cell("C"))},
         {{"Jan 6", "", "USD", "A", 0LL, 0LL, 0LL, "", "", {}},
          {"Tue Jan 7", "", "USD", "B", 0LL, 0LL, 0LL, "", "", {}},
          {"monJan 12", "", "USD", "C", 0LL, 0LL, 0LL, "", "", {}}}},
        {"the first event cell with text names the record; later event cells match on",
         {row("<td class=\"calendar__sub\"><div class=\"calendar__event-sub\"></div></td>" +
              event_cell("First") + event_cell("Second") +
              "<td class=\"event-note calendar__forecast\">2.5%</td>" + usd)},
         {{"", "", "USD", "First", 0LL, 2.5, 0LL, "", "", {"", "2.5%", ""}}}},
        {"cells are told apart by markup in any letter case and order",
         {row("<td><span class=\"Calendar__Previous\">215K</span></td>"
              "<td><span class=\"CALENDAR__ACTUAL\">&lt;0.1%</span></td>"
              "<td><abbr title=\"Euro\"><span class=\"Calendar__Currency\">EUR</span></abbr></td>"
              "<td data-kind=\"Forecast\">1.25B</td>" +
              event_cell("Mixed") + "<td><span class=\"TIME\">Tentative</span></td>")},
         {{"", "Tentative", "EUR", "Mixed", 0.1, 1.25, 215.0, "", "", {"<0.1%", "1.25B", "215K"}}}},
        {"empty number cells read 0.0, absent ones stay 0",
         {row(usd + event_cell("A") + cell("actual", "<!----><!---->") +
              cell("forecast", "<span></span>"))},
         {{"", "", "USD", "A", 0.0, 0.0, 0LL, "", "", {}}}},
        {"nested rows of a cell-in-table are read in document order",
         {row(usd + event_cell("Outer") +
              "<td><table><tr><td class=\"currency\">JPY</td><td class=\"event\">Inner</td>"
              "</tr></table></td>")},
         {{"", "", "JPY", "Outer", 0LL, 0LL, 0LL, "", "", {}},
          {"", "", "JPY", "Inner", 0LL, 0LL, 0LL, "", "", {}}}},
    };
    for (const auto& [name, rows, expected] : cases) {
        // Holds the warnings that each bare table causes; they are not compared here.
        ConsoleCapture console;
        EXPECT_EQ(parse(bare_table(rows)), expected) << name;
    }
}

// One row's marks: what the cells hold and the impact, outcome and published texts expected from
// them. An absent or empty cell is expected as "".
struct MarksCase {
    const char* name;
    std::string cells; // besides the currency and event cells
    const char* impact;
    const char* outcome;
    PublishedValues published;
};

// The attributes go on the first span, which carries the impact class. The print icon after it
// also has "impact" in its class names but must not influence the result.
std::string impact_span(const std::string& attributes) {
    return cell("impact", "<span " + attributes +
                              "></span> <div "
                              "class=\"calendar__impact-icon calendar__impact-icon--print\"><img "
                              "src=\"ff-impact.png\" alt=\"\"></div>");
}

// Impact comes from a class of the span inside the impact cell, outcome from a class inside the
// actual cell, and published keeps the value texts as shown, with sign and unit.
TEST(CalendarParser, ReadsImpactOutcomeAndPublishedValuesByClass) {
    // A revised value: the earlier number in the title must be ignored, and the line break and tab
    // before the image trimmed, which leaves "-1.2%".
    const std::string revised = cell("previous", "<span title=\"Revised from -1.1%\" "
                                                 "class=\"revised \">-1.2%\n\t<img "
                                                 "src=\"revised.svg\" alt=\"\"></span>");
    // The class must match as a whole word at any position: "icon--ff-impact-yel icon" gives Low,
    // "icon--ff-impact-redx" gives nothing. It outranks the title, so a yellow icon titled as high
    // impact is still Low. A "better" on the forecast is no outcome.
    const MarksCase cases[] = {
        {"high, with a title",
         impact_span("title=\"High Impact Expected\" class=\"icon icon--ff-impact-red\""),
         "High",
         "",
         {}},
        {"medium, without a title",
         impact_span("class=\"icon icon--ff-impact-ora\""),
         "Medium",
         "",
         {}},
        {"low", impact_span("class=\"icon--ff-impact-yel icon\""), "Low", "", {}},
        {"non-economic",
         impact_span("title=\"Non-Economic\" class=\"icon icon--ff-impact-gra\""),
         "Non-Economic",
         "",
         {}},
        {"by the class, not the title",
         impact_span("title=\"High Impact Expected\" class=\"icon icon--ff-impact-yel\""),
         "Low",
         "",
         {}},
        {"an unknown class", impact_span("class=\"icon icon--ff-impact-blu\""), "", "", {}},
        {"a class that only starts like one",
         impact_span("class=\"icon--ff-impact-redx\""),
         "",
         "",
         {}},
        {"an impact cell without a span", cell("impact", ""), "", "", {}},
        {"no impact cell", "", "", "", {}},
        {"an impact class outside the impact cell",
         "<td class=\"calendar__cell\"><span class=\"icon icon--ff-impact-red\"></span></td>",
         "",
         "",
         {}},
        {"better, with the impact cell after the value cells",
         cell("actual", "<!----><span class=\"better\">0.9%</span><!---->") +
             cell("forecast", "<span>0.7%</span>") + revised +
             impact_span("class=\"icon icon--ff-impact-red\""),
         "High",
         "better",
         {"0.9%", "0.7%", "-1.2%"}},
        {"worse",
         cell("actual", "<!----><span class=\"worse\">-15.7%</span><!---->"),
         "",
         "worse",
         {"-15.7%", "", ""}},
        {"an actual without a mark",
         cell("actual", "<!----><span class=\"\">2.75%</span>"),
         "",
         "",
         {"2.75%", "", ""}},
        {"an actual without a span", cell("actual", "215K"), "", "", {"215K", "", ""}},
        {"an empty actual", cell("actual", "<!----><!----><!----> <!---->"), "", "", {}},
        {"a mark outside the actual cell",
         cell("forecast", "<span class=\"better\">1%</span>") + cell("actual", "2%"),
         "",
         "",
         {"2%", "1%", ""}},
    };
    for (const auto& [name, cells, impact, outcome, published] : cases) {
        // The currency cell keeps the row from being dropped, as there is no time cell. The event
        // cell comes last, so marks and values must also be read before the name is known.
        const auto records =
            parse(bare_table({row(cell("currency", "<abbr title=\"x\"><span>USD</span></abbr>") +
                                  cells + event_cell("Event"))}));
        // The checks below read records[0], so the test has to stop here if the row gave no
        // record.
        ASSERT_EQ(records.size(), 1u) << name;
        EXPECT_EQ(records[0].impact, impact) << name;
        EXPECT_EQ(records[0].outcome, outcome) << name;
        EXPECT_EQ(records[0].published, published) << name;
    }
}

// One page and what its parse must print, line by line in order, and read.
struct SectionCase {
    const char* name;
    std::string markup;
    std::vector<std::string> console;
    std::vector<std::string> names; // of the records read
};

// The captured lines are compared whole, so these two texts must match the parser's messages
// exactly.
const char* const no_body = "Warning: No body tag found in HTML. Searching entire document.";
const char* const few_sections = "Warning: Less than 2 sections found. Looking for table directly.";

// A table with a single event, whose title tells in the result which table of the page was read.
std::string event_table(const std::string& title) {
    return bare_table({row(cell("time", "8:30am") + cell("currency", "USD") + event_cell(title))});
}

// With two or more sections, the first table of the second one is read. With fewer, the first
// table of the whole document is taken, even if it lies before the only section. Sections are
// looked for in the body, or in the whole document when no body tag is written.
TEST(CalendarParser, FindsTheCalendarTableBySections) {
    // Markup before the body tag must not count: with the section "Before the body" included,
    // Sidebar would be the second section and be read instead of Calendar. A second section
    // without a table ends the search, so the table "After the sections" is not tried. A challenge
    // page ends like any page without a table, with a message and no records, while a calendar
    // table without events gives no message at all.
    const SectionCase cases[] = {
        {"body with two sections: the second section's first table",
         "<html><body><section class=\"sidebar\">" + event_table("Sidebar") +
             "</section><section class=\"content calendar\">" + event_table("Calendar") +
             event_table("Second table") + "</section></body></html>",
         {},
         {"Calendar"}},
        {"no body tag but sections: the second section of the whole document",
         "<section>" + event_table("First") + "</section><section>" + event_table("Second") +
             "</section><section>" + event_table("Third") + "</section>",
         {no_body},
         {"Second"}},
        {"content before the body tag: the body is still found",
         "<div class=\"banner\">notice</div><body><section>" + event_table("Sidebar") +
             "</section><section>" + event_table("Calendar") + "</section></body>",
         {},
         {"Calendar"}},
        {"content before the body tag is outside the body as written",
         "<html><section>" + event_table("Before the body") + "</section><body><section>" +
             event_table("Sidebar") + "</section><section>" + event_table("Calendar") +
             "</section></body></html>",
         {},
         {"Calendar"}},
        {"one section: the first table of the whole document, even outside it",
         "<html><body>" + event_table("Outside") + "<section>" + event_table("Inside") +
             "</section></body></html>",
         {few_sections},
         {"Outside"}},
        {"bare table, as the rendered fragment comes",
         event_table("Bare"),
         {no_body, few_sections},
         {"Bare"}},
        {"two sections without a table",
         "<html><body><section>menu</section><section><p>No events</p></section>" +
             event_table("After the sections") + "</body></html>",
         {"No tables found in calendar section"},
         {}},
        {"no section and no table",
         "<html><body><div>nothing here</div></body></html>",
         {few_sections, "No tables found in document"},
         {}},
        {"an anti-bot challenge page",
         "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title>"
         "<meta http-equiv=\"refresh\" content=\"390\"></head><body><div class=\"main-wrapper\" "
         "role=\"main\"><div class=\"main-content\"><h1 class=\"zone-name-title\">"
         "www.forexfactory.com</h1><p>Verifying you are human. This may take a few seconds."
         "</p><noscript>Enable JavaScript and cookies to continue</noscript></div></div>"
         "<script>(function(){window._cf_chl_opt={cType:'managed'};})();</script>"
         "</body></html>",
         {few_sections, "No tables found in document"},
         {}},
        {"empty page text", "", {no_body, few_sections, "No tables found in document"}, {}},
        {"a calendar table without events",
         "<html><body><section></section><section><table class=\"calendar__table\">"
         "<tr><td class=\"calendar__cell\">Mon <span>Nov 9</span></td></tr></table></section>"
         "</body></html>",
         {},
         {}},
    };
    for (const auto& [name, markup, console_lines, names] : cases) {
        // A new capture for each case keeps the lines of one page out of the next comparison.
        ConsoleCapture console;
        std::vector<std::string> read_names;
        for (const auto& record : parse(markup)) {
            read_names.push_back(record.name);
        }
        // The names are enough here, since this test is about which table was read and not about
        // its cells.
        EXPECT_EQ(read_names, names) << name;
        EXPECT_EQ(console.lines(), console_lines) << name;
    }
}

// Checks the rules above on a page of real size. It expects 16 events of one day, with their keys,
// marks and published texts.
TEST(CalendarParser, ReadsTheRealDayPage) {
    const auto fixtures = tidewell::test::shared_fixtures_dir();
    // The page lies outside this test's own fixtures, so its absence skips the test instead of
    // failing it.
    if (!fixtures) {
        GTEST_SKIP() << "the shared reference pages (../shared/fixtures) are not present";
    }
    ConsoleCapture console;
    const auto records =
        parse(tidewell::test::read_file(*fixtures / "calendar-site-day-page.html"));

    // Must stop the test on a mismatch, because the loops below index the records up to 15.
    ASSERT_EQ(records.size(), 16u);
    // All events are of one day, so each row has to end up with the same date, whether its own or
    // carried.
    for (const auto& record : records) {
        EXPECT_EQ(record.date, "Wed Sep 2") << record.name;
        EXPECT_FALSE(record.currency.empty()) << record.name;
    }
    // The keys read before impact, outcome, published values and indicator ids were kept.
    struct Keys {
        // Position in page order, counted from 0 over the records and not over the table's rows.
        std::size_t index;
        CalendarRecord record;
    };
    // Leaves impact, outcome and published values empty, to match the copies that are cleared
    // before the comparison below.
    const auto keys = [](std::string time, std::string currency, std::string name,
                         RecordNumber actual, RecordNumber forecast, RecordNumber previous) {
        return CalendarRecord{"Wed Sep 2",
                              std::move(time),
                              std::move(currency),
                              std::move(name),
                              actual,
                              forecast,
                              previous,
                              "",
                              "",
                              {}};
    };
    // The numbers are the published texts without their unit: "-145.9B" is expected as -145.9. A
    // value that was not published is expected as 0.0.
    const Keys key_cases[] = {
        {0, keys("4:30am", "USD", "API Weekly Statistical Bulletin", 0.0, 0.0, 0.0)},
        {1, keys("6:45am", "NZD", "Building Consents m/m", -4.3, 0.0, -3.7)},
        // Rows at the time of the row above carry that time.
        {5, keys("10:00am", "NZD", "RBNZ Monetary Policy Statement", 0.0, 0.0, 0.0)},
        {8, keys("2:45pm", "EUR", "French Gov Budget Balance", -145.9, 0.0, -106.8)},
        {9, keys("3:00pm", "EUR", "Spanish Unemployment Change", 44.4, 15.4, 19.5)},
        {15, keys("10:30pm", "USD", "Crude Oil Inventories", -4.5, -0.4, 0.1)},
    };
    for (const auto& [index, expected] : key_cases) {
        // Works on a copy, since the marks cleared here are still needed in records for the checks
        // further down.
        CalendarRecord record = records[index];
        record.impact.clear();
        record.outcome.clear();
        record.published = {};
        record.indicator_id.clear();
        EXPECT_EQ(record, expected) << index;
    }

    // Impact by the span's class, the mark of the actual value, the cells' texts.
    struct Marks {
        // Compared with the record at the same position, so a lost or swapped row shows up as a
        // wrong name before its marks are judged.
        const char* name;
        const char* impact;
        const char* outcome;
        PublishedValues published;
    };
    // One entry for each of the 16 records, in page order. The outcome is the page's own mark and
    // cannot be worked out from the numbers: Spanish Unemployment Change at 44.4K against 15.4K is
    // worse, while Crude Oil Inventories at -4.5M against -0.4M is better. Official Cash Rate met
    // its forecast and has no mark.
    const Marks marks[] = {
        {"API Weekly Statistical Bulletin", "Low", "", {}},
        {"Building Consents m/m", "Low", "", {"-4.3%", "", "-3.7%"}},
        {"Monetary Base y/y", "Low", "worse", {"-15.7%", "-13.5%", "-13.8%"}},
        {"GDP q/q", "High", "better", {"0.4%", "0.3%", "0.3%"}},
        {"Official Cash Rate", "High", "", {"2.75%", "2.75%", "2.50%"}},
        {"RBNZ Monetary Policy Statement", "High", "", {}},
        {"RBNZ Rate Statement", "High", "", {}},
        {"RBNZ Press Conference", "High", "", {}},
        {"French Gov Budget Balance", "Low", "", {"-145.9B", "", "-106.8B"}},
        {"Spanish Unemployment Change", "Low", "worse", {"44.4K", "15.4K", "19.5K"}},
        {"ADP Non-Farm Employment Change", "Medium", "worse", {"38K", "47K", "46K"}},
        {"BOC Rate Statement", "High", "", {}},
        {"Overnight Rate", "High", "", {"2.25%", "2.25%", "2.25%"}},
        {"Factory Orders m/m", "Low", "better", {"0.9%", "0.7%", "-0.2%"}},
        {"BOC Press Conference", "High", "", {}},
        {"Crude Oil Inventories", "Low", "better", {"-4.5M", "-0.4M", "0.1M"}},
    };
    // The index runs over marks and is used for records too, which is valid because the count of
    // records was asserted above.
    for (std::size_t i = 0; i < std::size(marks); ++i) {
        EXPECT_EQ(records[i].name, marks[i].name);
        EXPECT_EQ(records[i].impact, marks[i].impact) << marks[i].name;
        EXPECT_EQ(records[i].outcome, marks[i].outcome) << marks[i].name;
        EXPECT_EQ(records[i].published, marks[i].published) << marks[i].name;
    }
    // Only the warnings of a bare table.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{no_body, few_sections}));
}

// The cell search lower-cases markup byte-wise in ASCII. That equals full Unicode lower-casing
// for the search words only while no other character lower-cases to text holding an ASCII
// letter that could complete one of them; these are the only two.
TEST(CalendarParser, OnlyTwoNonAsciiCharactersLowerCaseToAsciiLetters) {
    std::vector<char32_t> found;
    // Starts after ASCII, whose letters lower-case to ASCII letters anyway, and runs to the last
    // Unicode code point.
    for (char32_t code_point = 0x80; code_point <= 0x10FFFF; ++code_point) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (code_point >= 0xD800 && code_point <= 0xDFFF) {
            continue;
        }
        std::string utf8;
        // Encodes the code point by hand in two, three or four bytes. For example 0x130 gives C4
        // B0 and 0x212A gives E2 84 AA.
        if (code_point < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (code_point >> 6)),
                    static_cast<char>(0x80 | (code_point & 0x3F))};
        } else if (code_point < 0x10000) {
            utf8 = {static_cast<char>(0xE0 | (code_point >> 12)),
                    static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code_point & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xF0 | (code_point >> 18)),
                    static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code_point & 0x3F))};
        }
        const std::string lowered = base::text::to_lower(utf8);
        for (char c : lowered) {
            // In UTF-8 each byte of a non-ASCII character is 0x80 or above, so a byte from a to z
            // can only be a real ASCII letter in the lowered text.
            if (c >= 'a' && c <= 'z') {
                found.push_back(code_point);
                // One letter is enough; going on could list the same code point twice.
                break;
            }
        }
    }
    // If this list grows, for instance through new case tables, the byte-wise search has to be
    // checked against the added characters.
    EXPECT_EQ(found, (std::vector<char32_t>{0x130, 0x212A}));
    // The combining dot stays behind the i, so a "time" written with this capital lower-cases to
    // t, i, dot, m, e and still does not contain the plain word.
    EXPECT_EQ(base::text::to_lower("\u0130"), "i\u0307");
    EXPECT_EQ(base::text::to_lower("\u212A"), "k");
}

} // namespace
} // namespace orrery
