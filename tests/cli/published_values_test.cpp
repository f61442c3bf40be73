// Calendar-site values from the page to what the table, the CSV export and the JSON output
// hold: a published zero is the number 0, a cell the page left empty stays empty.
#include "app/core/rows/csv_export.hpp"
#include "app/core/fetch/normalize.hpp"
#include "app/core/rows/shown_values.hpp"
#include "cli/events_json.hpp"
#include "orrery/calendar_parser.hpp"
#include "base/html/document.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tidewell {
namespace {

std::string cell(const std::string& kind, const std::string& content) {
    return "<td class=\"calendar__cell calendar__" + kind + "\">" + content + "</td>";
}

// One event drawn as a table row: actual "0.0%", forecast left empty, previous "0".
std::string drawn_page() {
    return "<html><body><section class=\"sidebar\"></section><section class=\"content\">"
           "<table class=\"calendar__table\"><tr class=\"calendar__row\">" +
           cell("date", "<span class=\"date\">Wed <span>Sep 2</span></span>") +
           cell("time", "<span>9:30am</span>") + cell("currency", "USD") +
           "<td class=\"calendar__cell calendar__event event\"><span>MI Inflation Gauge m/m</span>"
           "</td>" +
           cell("actual", "<span>0.0%</span>") + cell("forecast", "<span></span>") +
           cell("previous", "<span>0</span>") + "</tr></table></section></body></html>";
}

// The same event known only from the page's calendar state, its row not drawn.
std::string state_page() {
    return "<html><head><script>window.calendarComponentStates[1] = {days: [{\"date\": \"Wed "
           "<span>Sep 2</span>\", \"events\": [{\"id\": 7, \"name\": \"MI Inflation Gauge m/m\", "
           "\"currency\": \"USD\", \"timeLabel\": \"9:30am\", \"actual\": \"0.0%\", "
           "\"forecast\": \"\", \"previous\": \"0\", \"revision\": \"\"}]}]};</script></head>"
           "<body><section class=\"sidebar\"></section><section class=\"content\">"
           "<table class=\"calendar__table\"><tr class=\"calendar__row\"><td "
           "class=\"calendar__cell "
           "calendar__date\"><!----></td> <td colspan=\"10\" class=\"calendar__cell "
           "calendar__cell--blank\">&nbsp;</td></tr></table></section></body></html>";
}

TEST(PublishedValues, AZeroIsZeroAndAnEmptyCellStaysEmpty) {
    for (const auto& [path, markup] :
         {std::pair{"drawn row", drawn_page()}, std::pair{"calendar state", state_page()}}) {
        SCOPED_TRACE(path);
        const auto records =
            orrery::calendar_parser::parse_calendar_page(base::html::Document(markup)).records;
        ASSERT_EQ(records.size(), 1u);
        const EventRow row = _normalize_orrery_event(records[0], {.year = 2026});

        // The table: the published texts are shown, the values behind them are the hover text.
        EXPECT_EQ(row.actual, "0");
        EXPECT_EQ(row.consensus, "");
        EXPECT_EQ(row.previous, "0");
        EXPECT_EQ(shown_value(row, "Actual"), "0.0%");
        EXPECT_EQ(shown_value(row, "Consensus"), "");
        EXPECT_EQ(shown_value(row, "Previous"), "0");

        const std::string csv = events_csv({row});
        EXPECT_TRUE(csv.ends_with("\r\n2026-09-02,9:30am,MI Inflation Gauge m/m,,USD,,0,0\r\n"))
            << csv;

        const auto json = nlohmann::json::parse(cli::events_json({row}));
        ASSERT_EQ(json.size(), 1u);
        EXPECT_EQ(json[0]["Consensus"], "");
        EXPECT_EQ(json[0]["Previous"], "0");
        EXPECT_EQ(json[0]["Actual"], "0");
        EXPECT_EQ(json[0]["Published"]["Actual"], "0.0%");
    }
}

// Only a published text that reads as zero gives 0; numbers other than zero are written as
// before, and a text that reads as no number at all gives no value.
TEST(PublishedValues, ValueOfEachPublishedText) {
    struct Case {
        orrery::RecordNumber number;
        std::string published;
        std::string value;
    };
    const Case cases[] = {
        {0.0, "0.0%", "0"},
        {0.0, "0", "0"},
        {0.0, "-0.0%", "0"},
        {0.0, "<0.0%", "0"},
        {0.0, "0.0K", "0"},
        {0.0, "0.00|0.1", "0"},
        {0LL, "", ""},
        {0.0, "", ""},
        {0.0, "n/a", ""},
        {0.0, "--5", ""},
        {0.3, "0.3%", "0.3"},
        {215.0, "215K", "215"},
        {-1e-05, "-0.00001", "-1e-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("published \"" + c.published + "\"");
        orrery::CalendarRecord record;
        record.name = "Gauge";
        record.actual = c.number;
        record.forecast = c.number;
        record.previous = c.number;
        record.published = {c.published, c.published, c.published};
        const EventRow row = _normalize_orrery_event(record, {.year = 2026});
        EXPECT_EQ(row.actual, c.value);
        EXPECT_EQ(row.consensus, c.value);
        EXPECT_EQ(row.previous, c.value);
    }
}

} // namespace
} // namespace tidewell
