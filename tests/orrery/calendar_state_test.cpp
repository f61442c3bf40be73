/*
 * Checks how calendar records are put together from two sources in one page: the events a script
 * assigns as JSON, and the rows drawn in the table. Small builders write both as text, parse()
 * runs the whole page reader over them, and the tests compare the records and the console lines.
 * week_days, week_rows and week_records describe one week as state, as table and as result, so a
 * change to one needs the matching change in the others. Other tests call read_states and merge
 * directly, for the reader's syntax, its bounds and events without a row.
 */
#include "base/html/document.hpp"
#include "calendar_record_printer.hpp"
#include "orrery/calendar_parser.hpp"
#include "orrery/calendar_state.hpp"
#include "orrery/calendar_state_records.hpp"
#include "orrery/scraper/scraper.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orrery {
namespace {

using nlohmann::json;
using tidewell::test::ConsoleCapture;

// An event of a state as the site writes it, with fields the reader does not use too. The
// indicator's id ("ebaseId") is left out unless given.
json state_event(long long id, const std::string& name, const std::string& currency,
                 const std::string& time_label, const std::string& actual = "",
                 const std::string& forecast = "", const std::string& previous = "",
                 const std::string& revision = "",
                 const std::string& impact_class = "icon--ff-impact-yel", int better_worse = 0,
                 std::optional<json> indicator_id = std::nullopt) {
    // The default impact class reads as "Low" when a record is built from the state, while a drawn
    // row without an impact cell gives "". That difference shows which source a record came from.
    // The date fields here are the same whatever day the event is put in, so expected dates rest
    // on the day's own date text.
    json event = {{"id", id},
                  {"name", name},
                  {"prefixedName", "XX " + name},
                  {"currency", currency},
                  {"country", "XX"},
                  {"dateline", 1788278400},
                  {"impactName", "low"},
                  {"impactClass", impact_class},
                  {"timeLabel", time_label},
                  {"timeMasked", false},
                  {"actual", actual},
                  {"forecast", forecast},
                  {"previous", previous},
                  {"revision", revision},
                  {"actualBetterWorse", better_worse},
                  {"date", "Jul 20, 2026"},
                  {"url", "/calendar?day=jul20.2026#detail=" + std::to_string(id)}};
    if (indicator_id) {
        event["ebaseId"] = *indicator_id;
    }
    return event;
}

json state_day(const std::string& date, std::vector<json> events) {
    return {{"date", date}, {"dateline", 1788278400}, {"add", ""}, {"events", std::move(events)}};
}

// Only the days value is JSON. The object around it is a script literal with bare keys and
// single-quoted texts, so a reader that handed all of it to a JSON parser would fail.
std::string state_script(const json& days, int component = 1) {
    return "<script>window.calendarComponentStates[" + std::to_string(component) +
           "] = {days: " + days.dump() +
           ", time: 1788278400, settings: {mode: 'week', 'x': [1, 2]}};</script>";
}

std::string cell(const std::string& kind, const std::string& content) {
    return "<td class=\"calendar__cell calendar__" + kind + "\">" + content + "</td>";
}

// A drawn event row in the site's shape; an empty date gives a row without a date cell.
std::string drawn_row(long long id, const std::string& date, const std::string& time,
                      const std::string& currency, const std::string& name,
                      const std::string& actual, const std::string& forecast,
                      const std::string& previous, const std::string& impact_cell = "",
                      const std::string& actual_class = "") {
    std::string row = "<tr data-event-id=\"" + std::to_string(id) + "\" class=\"calendar__row\">";
    if (!date.empty()) {
        row += "<td class=\"calendar__cell calendar__date\"><span class=\"date\">" + date +
               "</span></td>";
    }
    // An empty time gives an empty cell, and the record then takes the time of the row above, just
    // as a row without a date cell takes the date. The class on the span of the actual value
    // carries the outcome, such as "better".
    return row +
           cell("time", time.empty() ? "" : "<div><!----> <!----><span>" + time + "</span></div>") +
           cell("currency",
                "<abbr title=\"c\"><span translate=\"no\">" + currency + "</span></abbr>") +
           impact_cell +
           "<td colspan=\"1\" class=\"calendar__cell calendar__event event\"><div "
           "class=\"calendar__event-wrapper\"><span class=\"calendar__event-title\">" +
           name + "</span></div></td>" +
           cell("actual",
                "<!----><span class=\"" + actual_class + "\">" + actual + "</span><!---->") +
           cell("forecast", "<span>" + forecast + "</span>") +
           cell("previous", "<span>" + previous + "</span>") + "</tr>";
}

// The rows as pages without event ids draw them.
std::vector<std::string> without_ids(std::vector<std::string> rows) {
    // The text searched for is 16 characters long, so at + 16 is the first character of the id and
    // the search from there finds its closing quote. For id 11 that quote is at at + 18, and 19
    // characters go. The rows come in by value, so the shared lists keep their ids.
    for (auto& row : rows) {
        for (auto at = row.find(" data-event-id=\""); at != std::string::npos;
             at = row.find(" data-event-id=\"")) {
            row.erase(at, row.find('"', at + 16) + 1 - at);
        }
    }
    return rows;
}

// Stands for an event the browser has not drawn, and must give no record. It has to stay above
// week_rows, since constants in one source file that need code to run are initialized in the order
// they are written.
const std::string placeholder_row =
    "<tr class=\"calendar__row\"><td class=\"calendar__cell calendar__date\"><!----></td> <td "
    "colspan=\"10\" class=\"calendar__cell calendar__cell--blank\">&nbsp;</td></tr>";

std::string day_breaker(const std::string& date) {
    return "<tr class=\"calendar__row calendar__row--day-breaker\"><td colspan=\"10\" "
           "class=\"calendar__cell\">" +
           date + "</td></tr>";
}

// A full page: the state scripts in the head, the table in the calendar section.
std::string page(const std::string& head_scripts, const std::vector<std::string>& rows) {
    // The sidebar section comes first and holds no table, so a reader that looked only in the
    // first section would find no rows.
    std::string markup = "<!DOCTYPE html><html><head><title>Calendar</title>" + head_scripts +
                         "</head><body><section class=\"sidebar\"></section><section "
                         "class=\"content calendar\"><table class=\"calendar__table\"><tbody>";
    for (const auto& row : rows) {
        markup += row;
    }
    return markup + "</tbody></table></section></body></html>";
}

std::vector<CalendarRecord> parse(const std::string& markup) {
    return calendar_parser::parse_calendar_page(base::html::Document(markup)).records;
}

// published holds the values as the site prints them, beside the numbers read from them:
// "4.11|3.9" stays there while forecast is 4.11. An empty text goes with 0.0, so only published
// tells a missing value from a printed zero. The indicator id is not set here, which fits events
// written without an "ebaseId".
CalendarRecord record(std::string date, std::optional<std::string> time, std::string currency,
                      std::string name, RecordNumber actual, RecordNumber forecast,
                      RecordNumber previous, std::string impact = "", std::string outcome = "",
                      PublishedValues published = {}) {
    CalendarRecord r;
    r.date = std::move(date);
    r.time = std::move(time);
    r.currency = std::move(currency);
    r.name = std::move(name);
    r.actual = actual;
    r.forecast = forecast;
    r.previous = previous;
    r.impact = std::move(impact);
    r.outcome = std::move(outcome);
    r.published = std::move(published);
    return r;
}

// A week of two days and five events; the browser drew the first two.
const json week_days = json::array(
    {state_day(
         "Mon <span>Jul 20</span>",
         {state_event(11, "CPI m/m", "USD", "8:30am", "0.3%", "0.2%", "0.1%", "",
                      "icon--ff-impact-red", 1),
          state_event(12, "Retail Sales m/m", "USD", "", "", "0.4%", "1.8%", "1.9%",
                      "icon--ff-impact-ora"),
          state_event(13, "Bank Holiday", "", "All Day", "", "", "", "", "icon--ff-impact-gra")}),
     state_day("Tue<span>Jul 21</span>",
               {state_event(14, " Trade Balance ", " AUD ", "1:30am", "-0.5", "4.11|3.9", "-1.2",
                            "", "icon icon--ff-impact-yel", 2),
                state_event(15, "Speech", "", "", "", "", "", "", "icon--ff-impact-blu", 3)})});

// Only events 11 and 12 are drawn; the placeholders stand for 13, 14 and 15, whose records can
// come from the state alone. The impact cell of the second row has a class but no title, so its
// "Medium" has to come from the class.
const std::vector<std::string> week_rows = {
    day_breaker("Mon <span>Jul 20</span>"),
    drawn_row(11, "Mon <span>Jul 20</span>", "8:30am", "USD", "CPI m/m", "0.3%", "0.2%", "0.1%",
              cell("impact", "<span title=\"High Impact Expected\" class=\"icon "
                             "icon--ff-impact-red\"></span>"),
              "better"),
    drawn_row(12, "", "", "USD", "Retail Sales m/m", "", "0.4%", "1.9%",
              cell("impact", "<span class=\"icon icon--ff-impact-ora\"></span>")),
    placeholder_row,
    day_breaker("Tue <span>Jul 21</span>"),
    placeholder_row,
    placeholder_row};

const CalendarRecord drawn_cpi = record("Mon Jul 20", "8:30am", "USD", "CPI m/m", 0.3, 0.2, 0.1,
                                        "High", "better", {"0.3%", "0.2%", "0.1%"});
// Date and time come from the row above, as this row has neither. The state lists a previous value
// of 1.8% and a revision of 1.9%; the row shows the revised one, and so does the record.
const CalendarRecord drawn_retail = record("Mon Jul 20", "8:30am", "USD", "Retail Sales m/m", 0.0,
                                           0.4, 1.9, "Medium", "", {"", "0.4%", "1.9%"});

// The last three come from the state and show how its texts are tidied: " Trade Balance " and "
// AUD " lose their outer spaces, "Tue" directly followed by a span becomes "Tue Jul 21", and of
// "4.11|3.9" the first number counts. A better-or-worse mark of 2 gives "worse".
const std::vector<CalendarRecord> week_records = {
    drawn_cpi, drawn_retail,
    record("Mon Jul 20", "All Day", "", "Bank Holiday", 0.0, 0.0, 0.0, "Non-Economic"),
    record("Tue Jul 21", "1:30am", "AUD", "Trade Balance", -0.5, 4.11, -1.2, "Low", "worse",
           {"-0.5", "4.11|3.9", "-1.2"}),
    // No time label: the time of the event before; no currency, kept by its time. An unknown
    // impact class and mark give none.
    record("Tue Jul 21", "1:30am", "", "Speech", 0.0, 0.0, 0.0)};

struct PageCase {
    const char* name;
    std::string markup;
    std::vector<CalendarRecord> expected;
};

TEST(CalendarState, RecordsAreTheStatesEventsWithTheirDrawnRows) {
    // These rows are named "A" and "B" and show no impact, while events 21 and 22 are named "A
    // (state)" and "B (state)" and would read as "Low". A record "A" without an impact therefore
    // proves that the row's reading won and that the id alone made the match.
    const std::vector<std::string> all_drawn = {
        drawn_row(21, "Wed <span>Jul 22</span>", "9:00am", "EUR", "A", "1.5%", "", ""),
        drawn_row(22, "", "", "EUR", "B", "", "", "2.5%", cell("impact", ""), "")};
    const std::vector<CalendarRecord> all_drawn_records = {
        record("Wed Jul 22", "9:00am", "EUR", "A", 1.5, 0.0, 0.0, "", "", {"1.5%", "", ""}),
        record("Wed Jul 22", "9:00am", "EUR", "B", 0.0, 0.0, 2.5, "", "", {"", "", "2.5%"})};
    // The drawn rows differ from the state where the table reading and the state can differ
    // (a row shows what the table reading makes of it).
    const json all_drawn_state =
        json::array({state_day("Wed <span>Jul 22</span>",
                               {state_event(21, "A (state)", "EUR", "9:00am", "1.5%"),
                                state_event(22, "B (state)", "EUR", "9:00am", "", "", "2.5%")})});

    // Row 99 follows the day breaker for Tue Jul 21 but has no date cell, so it is expected on Mon
    // Jul 20, the date of the last drawn row that had one. Breakers do not hand their date on.
    std::vector<std::string> with_extra_row = week_rows;
    with_extra_row.push_back(drawn_row(99, "", "7:00pm", "NZD", "Not in the state", "", "", ""));
    std::vector<CalendarRecord> with_extra_records = week_records;
    with_extra_records.push_back(
        record("Mon Jul 20", "7:00pm", "NZD", "Not in the state", 0.0, 0.0, 0.0));

    // Ids on the rows can rule a state out: week_days lists neither 21 nor 22, so only the rows'
    // records remain. Rows without ids do not, so where the names differ both sides stay, two
    // events and then two rows. A row without an id uses up the event it matches: two rows take
    // the two speeches at 9:00am, and the one at 10:00am keeps the state's "Low". Event 32 has no
    // time and takes 1:00am from the event before, across the change of day.
    const PageCase cases[] = {
        {"state larger than the drawn rows", page(state_script(week_days), week_rows),
         week_records},
        {"the same state twice, as full pages carry it",
         page(state_script(week_days) + state_script(week_days), week_rows), week_records},
        {"state in a script after the table, as saved pages carry it",
         page("", week_rows) + state_script(week_days), week_records},
        {"state equal to the drawn rows: the rows' records",
         page(state_script(all_drawn_state), all_drawn), all_drawn_records},
        {"a drawn row the state does not list comes after the state's events",
         page(state_script(week_days), with_extra_row), with_extra_records},
        {"a state that lists none of the drawn rows is another calendar's",
         page(state_script(week_days, 2), all_drawn), all_drawn_records},
        {"day dates as plain text and as markup with entities; no drawn rows at all",
         page(state_script(json::array(
                  {state_day("  Jul 23 Thu ", {state_event(31, "X", "USD", "1:00am")}),
                   state_day("Fri&nbsp;<b>Jul</b> 24", {state_event(32, "Y", "USD", "")})})),
              {}),
         {record("Thu Jul 23", "1:00am", "USD", "X", 0.0, 0.0, 0.0, "Low"),
          record("Fri Jul24", "1:00am", "USD", "Y", 0.0, 0.0, 0.0, "Low")}},
        {"a later state that is the table's is taken",
         page(state_script(week_days, 2) + state_script(all_drawn_state), all_drawn),
         all_drawn_records},
        {"drawn rows without ids stand for the state's events of their date, time, currency "
         "and name",
         page(state_script(week_days), without_ids(week_rows)), week_records},
        {"a drawn row without an id that no event matches comes after the state's events",
         page(state_script(week_days), without_ids(with_extra_row)), with_extra_records},
        {"drawn rows without ids that differ from every event are kept as drawn",
         page(state_script(all_drawn_state), without_ids(all_drawn)),
         {record("Wed Jul 22", "9:00am", "EUR", "A (state)", 1.5, 0.0, 0.0, "Low", "",
                 {"1.5%", "", ""}),
          record("Wed Jul 22", "9:00am", "EUR", "B (state)", 0.0, 0.0, 2.5, "Low", "",
                 {"", "", "2.5%"}),
          all_drawn_records[0], all_drawn_records[1]}},
        {"two drawn rows without ids for two equal events give two records",
         page(state_script(json::array({state_day("Wed <span>Jul 22</span>",
                                                  {state_event(41, "Speech", "EUR", "9:00am"),
                                                   state_event(42, "Speech", "EUR", "9:00am"),
                                                   state_event(43, "Speech", "EUR", "10:00am")})})),
              without_ids(
                  {drawn_row(41, "Wed <span>Jul 22</span>", "9:00am", "EUR", "Speech", "", "", ""),
                   drawn_row(42, "", "", "EUR", "Speech", "", "", "")})),
         {record("Wed Jul 22", "9:00am", "EUR", "Speech", 0.0, 0.0, 0.0),
          record("Wed Jul 22", "9:00am", "EUR", "Speech", 0.0, 0.0, 0.0),
          record("Wed Jul 22", "10:00am", "EUR", "Speech", 0.0, 0.0, 0.0, "Low")}},
    };
    for (const auto& [name, markup, expected] : cases) {
        ConsoleCapture console;
        EXPECT_EQ(parse(markup), expected) << name;
        EXPECT_EQ(console.lines(), std::vector<std::string>{}) << name;
    }
}

TEST(CalendarState, RecordsCarryTheIndicatorIdsOfTheirEvents) {
    // Drawn (by id, and without ids by date, time, currency and name) or from the state alone;
    // the id as a number or a text; none for an event without one or a row the state lacks.
    const json days = json::array({state_day(
        "Wed <span>Jul 22</span>",
        {state_event(21, "A", "EUR", "9:00am", "1.5%", "", "", "", "icon--ff-impact-yel", 0, 31),
         state_event(22, "B", "EUR", "9:00am", "", "", "2.5%", "", "icon--ff-impact-yel", 0, "x-7"),
         state_event(23, "C", "EUR", "10:00am", "", "", "", "", "icon--ff-impact-yel", 0, 75),
         state_event(24, "D", "EUR", "11:00am"),
         state_event(25, "E", "EUR", "11:00am", "", "", "", "", "icon--ff-impact-yel", 0,
                     nullptr)})});
    const std::vector<std::string> rows = {
        drawn_row(21, "Wed <span>Jul 22</span>", "9:00am", "EUR", "A", "1.5%", "", ""),
        drawn_row(22, "", "", "EUR", "B", "", "", "2.5%"),
        drawn_row(99, "", "7:00pm", "EUR", "Not in the state", "", "", "")};
    // In record order: A and B from drawn rows, C, D and E from the state alone, then row 99. The
    // number 31 becomes the text "31". D has no id and E a null one, and both give an empty text.
    const std::vector<std::string> ids = {"31", "x-7", "75", "", "", ""};
    for (const auto& markup :
         {page(state_script(days), rows), page(state_script(days), without_ids(rows))}) {
        const auto records = parse(markup);
        std::vector<std::string> found;
        for (const auto& record : records) {
            found.push_back(record.indicator_id);
        }
        EXPECT_EQ(found, ids);
    }
    // The table alone has none.
    for (const auto& record : parse(page("", rows))) {
        EXPECT_EQ(record.indicator_id, "") << record.name;
    }
}

TEST(CalendarState, UnreadableStatesLeaveTheTableAlone) {
    const std::vector<CalendarRecord> table_only = {drawn_cpi, drawn_retail};
    const std::string whole = state_script(week_days);
    std::string too_deep = "window.calendarComponentStates[1] = {days: ";
    for (int i = 0; i < 40; ++i) {
        too_deep += "[";
    }
    // Among the faults are a text cut off inside days, single quotes within the JSON, a day
    // without events, days as an object, a number as name, a number as event, and an assignment
    // without an index. too_deep also leaves all its brackets open, so it is unreadable whatever
    // the depth limit. None of these prints a line, unlike a state that passes a bound.
    const std::string scripts[] = {
        whole.substr(0, whole.size() / 2) + "</script>",
        "<script>window.calendarComponentStates[1] = {days: [{\"date\": 'Mon', events: []}]};"
        "</script>",
        "<script>window.calendarComponentStates[1] = {days: [{\"date\": \"Mon\"}]};</script>",
        "<script>window.calendarComponentStates[1] = {days: {\"date\": \"Mon\"}};</script>",
        "<script>window.calendarComponentStates[1] = {days: [{\"date\": \"Mon\", \"events\": "
        "[{\"id\": 11, \"name\": 5}]}]};</script>",
        "<script>window.calendarComponentStates[1] = {days: [{\"date\": \"Mon\", \"events\": "
        "[7]}]};</script>",
        "<script>window.calendarComponentStates[1] = {mode: 'week', days: []};</script>",
        "<script>window.calendarComponentStates = {days: []};</script>",
        "<script>" + too_deep + "</script>",
        "<script>var days = " + week_days.dump() + ";</script>",
    };
    for (const auto& script : scripts) {
        ConsoleCapture console;
        EXPECT_EQ(parse(page(script, week_rows)), table_only) << script;
        EXPECT_EQ(console.lines(), std::vector<std::string>{}) << script;
    }
}

TEST(CalendarState, ReadsTheDaysValueOfEachAssignment) {
    // The first line names the variable without an index and so gives no state. In the next, the
    // id is a text, the revision is null and an unused field holds nested values. The function
    // after days is not JSON, and the ']' in its string must not disturb the reading.
    const std::string script =
        "window.calendarComponentStates = window.calendarComponentStates || [];\n"
        "window.calendarComponentStates[1] = {\n  \"days\" : [{\"date\": \"Mon <span>Jul "
        "20</span>\", \"events\": [{\"id\": \"7\", \"name\": \"A\", \"revision\": null, "
        "\"actualBetterWorse\": 2, \"extra\": {\"x\": [1, {\"y\": null}]}}]}], more: "
        "function() { return ']'; }};\n"
        "window.calendarComponentStates[12]={days:[]};";
    // States come back in the order they are written, so the one assigned to index 12 is
    // states[1]. Its empty days list still counts as a state.
    const auto states = calendar_state::read_states(script);
    ASSERT_EQ(states.size(), 2u);
    ASSERT_EQ(states[0].size(), 1u);
    EXPECT_EQ(states[0][0].date, "Mon <span>Jul 20</span>");
    ASSERT_EQ(states[0][0].events.size(), 1u);
    const auto& event = states[0][0].events[0];
    EXPECT_EQ(event.id, "7");
    EXPECT_EQ(event.name, "A");
    EXPECT_EQ(event.revision, "");
    EXPECT_EQ(event.actual_better_worse, 2);
    EXPECT_TRUE(states[1].empty());

    // Depth: the limit is allowed, one more is not.
    const auto nested = [](std::size_t depth) {
        std::string value = "{\"date\": \"d\", \"events\": [{\"id\": 1, \"deep\": ";
        for (std::size_t i = 0; i < depth; ++i) {
            value += "[";
        }
        for (std::size_t i = 0; i < depth; ++i) {
            value += "]";
        }
        return "calendarComponentStates[1] = {days: [" + value + "}]}]}";
    };
    // days, day, events and event hold the nested arrays.
    EXPECT_EQ(calendar_state::read_states(nested(calendar_state::max_state_depth - 4)).size(), 1u);
    // With the four levels around them these arrays pass the limit by one, and no state comes back
    // at all, rather than one cut off at the limit.
    EXPECT_TRUE(calendar_state::read_states(nested(calendar_state::max_state_depth - 3)).empty());
}

// A state script written by hand: `days` is the days value as JSON text.
std::string state_assignment(const std::string& days) {
    // There are no script tags, since read_states takes a script's text and not markup. Several of
    // these joined together make one script with several states.
    return "window.calendarComponentStates[1] = {days: " + days + "};";
}

std::string repeated(const std::string& piece, std::size_t count, const std::string& separator) {
    std::string out;
    out.reserve(count * (piece.size() + separator.size()));
    for (std::size_t i = 0; i < count; ++i) {
        out += i == 0 ? piece : separator + piece;
    }
    return out;
}

// Objects in the events that could give no record and stand for no drawn row are not kept, so
// a state of millions of them holds nothing.
TEST(CalendarState, KeepsOnlyWhatCanBeAnEvent) {
    // Each object takes 3 bytes with its comma, so 16777216 / 3 gives 5592405 objects in just
    // under 16 MiB of text.
    const std::string empty_events = repeated("{}", 16 * 1024 * 1024 / 3, ",");
    // Of the four objects after the empty ones, the one with a blank name is dropped despite its
    // currency and value. A time label alone is kept because later events without a time take it
    // over, an id alone because it can stand for a drawn row, and a name alone because it can give
    // a record. "Tue" stays without events, since it has a date.
    const std::string script = state_assignment(
        "[{\"date\": \"Mon <span>Jul 20</span>\", \"events\": [" + empty_events +
        ", {\"name\": \" \", \"currency\": \"USD\", \"actual\": \"1%\"}, {\"timeLabel\": "
        "\"8:30am\"}, {\"id\": 5}, {\"name\": \"CPI\"}]}, {\"date\": \" \", \"events\": "
        "[{}]}, {\"date\": \"Tue\", \"events\": []}]");
    const auto states = calendar_state::read_states(script);
    ASSERT_EQ(states.size(), 1u);
    // The day with a blank date and nothing kept changes nothing either.
    ASSERT_EQ(states[0].size(), 2u);
    std::vector<std::string> kept;
    for (const auto& event : states[0][0].events) {
        kept.push_back(event.id.value_or("") + "|" + event.time_label + "|" + event.name);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"|8:30am|", "5||", "||CPI"}));
    EXPECT_EQ(states[0][1].date, "Tue");
}

// What a script's states may hold together is bounded: the state that passes a bound and those
// after it are not read, with a console line saying which bound it passed.
TEST(CalendarState, StatesBeyondTheirBoundsAreNotRead) {
    const calendar_state::StateLimits limits{
        .max_days = 3, .max_events = 4, .max_value_bytes = 200, .max_date_elements = 5};
    const std::string event = "{\"id\": 1, \"name\": \"CPI\", \"currency\": \"USD\"}";
    const auto day = [](const std::string& date, const std::string& events) {
        return "{\"date\": \"" + date + "\", \"events\": [" + events + "]}";
    };
    // The name alone fills the bound of 200 bytes; the one-letter date of its day brings the
    // values to 201.
    const std::string long_name = "{\"name\": \"" + std::string(200, 'x') + "\"}";
    struct Case {
        const char* name;
        std::string script;
        std::size_t states;
        std::string warning; // "" when every state is read
    };
    // The first case has 3 days, 4 events and 5 tags, three in one date and two in another; the
    // last case adds an hr, which makes six. Over two states, 3 and 2 events make 5, so the first
    // state stays, the second goes, and the empty third is not read either. Of two events values
    // in one day the later replaces the earlier, so 4 events count and not 8.
    const Case cases[] = {
        {"at every bound",
         state_assignment("[" + day("a", repeated(event, 4, ",")) + "," +
                          day("\\u003cb>\\u003ci>\\u003cu>", "") + "," + day("<p><br>", "") + "]"),
         1, ""},
        {"days", state_assignment("[" + repeated(day("d", ""), 4, ",") + "]"), 0,
         "Warning: the calendar state holds more than 3 days; it was not read."},
        {"events in one day", state_assignment("[" + day("a", repeated(event, 5, ",")) + "]"), 0,
         "Warning: the calendar state holds more than 4 events; it was not read."},
        {"events over two states",
         state_assignment("[" + day("a", repeated(event, 3, ",")) + "]") +
             state_assignment("[" + day("a", repeated(event, 2, ",")) + "]") +
             state_assignment("[]"),
         1, "Warning: the calendar state holds more than 4 events; it was not read."},
        {"the last events value of a day counts",
         state_assignment("[{\"date\": \"a\", \"events\": [" + repeated(event, 4, ",") +
                          "], \"events\": [" + repeated(event, 4, ",") + "]}]"),
         1, ""},
        {"value bytes", state_assignment("[" + day("a", long_name) + "]"), 0,
         "Warning: the calendar state holds more than 200 bytes of values; it was not read."},
        {"tags in the dates, escaped or not",
         state_assignment("[" + day("\\u003cb>\\u003ci>\\u003cu>", "") + "," +
                          day("<p><br><hr>", "") + "]"),
         0, "Warning: the calendar state's dates hold more than 5 elements; it was not read."},
    };
    for (const auto& [name, script, count, warning] : cases) {
        ConsoleCapture console;
        EXPECT_EQ(calendar_state::read_states(script, limits).size(), count) << name;
        EXPECT_EQ(console.lines(),
                  warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{warning})
            << name;
    }
}

// Day dates are parsed as markup: the tags they hold, written as \u003c escapes that the page's
// element count does not see, count against the same limit as the page's own elements.
TEST(CalendarState, TagsInDatesCountAgainstThePageElementLimit) {
    // The doubled backslashes leave the escapes in the JSON text, so the page's own parser sees no
    // tag here. Only once the JSON is read does the date hold a span, and it then equals the plain
    // one.
    const std::string hidden = "\\u003cspan\\u003eJul 20\\u003c/span\\u003e";
    std::string escaped_days = week_days.dump();
    const std::string written = "Mon <span>Jul 20</span>";
    // If the date were not in the dump, the replace calls below would get npos as their position
    // and throw.
    ASSERT_NE(escaped_days.find(written), std::string::npos);
    std::string few_tags = escaped_days;
    few_tags.replace(few_tags.find(written), written.size(), "Mon " + hidden);
    const std::string script_start = "<script>window.calendarComponentStates[1] = {days: ";

    ConsoleCapture console;
    EXPECT_EQ(parse(page(script_start + few_tags + "};</script>", week_rows)), week_records);
    EXPECT_EQ(console.lines(), std::vector<std::string>{});

    // The br tags in Monday's date alone reach max_page_elements, and the span in Tuesday's date
    // adds one more. The state is then dropped whole, and only the two drawn records remain.
    std::string many_tags = escaped_days;
    many_tags.replace(many_tags.find(written), written.size(),
                      "Mon " + repeated("\\u003cbr\\u003e", scraper::max_page_elements, ""));
    EXPECT_EQ(parse(page(script_start + many_tags + "};</script>", week_rows)),
              (std::vector<CalendarRecord>{drawn_cpi, drawn_retail}));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(
        console.lines()[0].starts_with("Warning: the calendar state's dates hold more than "))
        << console.lines()[0];
}

TEST(CalendarState, TheRealDayPageGivesTheRecordsOfItsRows) {
    const auto fixtures = tidewell::test::shared_fixtures_dir();
    if (!fixtures) {
        GTEST_SKIP() << "the shared reference pages (../shared/fixtures) are not present";
    }
    const std::string markup = tidewell::test::read_file(*fixtures / "calendar-site-day-page.html");
    const auto script_start = markup.find("<script>");
    // Cutting the page at its script leaves the table and takes the state away. Without a script,
    // substr would return the full page, and the comparison of the two results would compare the
    // page with itself.
    ASSERT_NE(script_start, std::string::npos);
    ConsoleCapture console;
    const auto with_state = parse(markup);
    const auto table_only = parse(markup.substr(0, script_start));
    ASSERT_EQ(with_state.size(), 16u);
    // The state adds the calendar's id of each event's indicator, and nothing else.
    std::vector<std::string> ids;
    // exchange hands over each id and empties it in this copy, so the rest can be compared with
    // the table's records, which have no ids. with_state itself keeps its ids for the checks
    // further down.
    std::vector<CalendarRecord> with_state_less_ids = with_state;
    for (auto& record : with_state_less_ids) {
        ids.push_back(std::exchange(record.indicator_id, ""));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"754", "229", "377", "31", "23", "416", "24", "406",
                                             "378", "561", "75", "14", "13", "351", "471", "10"}));
    EXPECT_EQ(with_state_less_ids, table_only);

    // Rows without their ids stand for the state's events all the same.
    std::string without_ids = markup;
    // The same cut as in the helper without_ids, but each search goes on from where the last piece
    // was removed, as nothing before that point can still match.
    for (auto at = without_ids.find(" data-event-id=\""); at != std::string::npos;
         at = without_ids.find(" data-event-id=\"", at)) {
        without_ids.erase(at, without_ids.find('"', at + 16) + 1 - at);
    }
    // Shows that no id is left in another spelling, for instance after a line break instead of a
    // space. A row that kept its id could match by it, and the next check would prove less.
    ASSERT_EQ(without_ids.find("data-event-id"), std::string::npos);
    EXPECT_EQ(parse(without_ids), with_state);

    // Every event built from the state alone gives the record its row gives.
    const base::html::Document document(markup);
    const auto scripts = document.descendants("script");
    ASSERT_EQ(scripts.size(), 1u);
    const auto states = calendar_state::read_states(scripts[0].full_text());
    ASSERT_EQ(states.size(), 1u);
    // With no rows to merge, each record is built from the state's event alone. Equality, ids
    // included, means both ways of reading agree on all 16 events.
    EXPECT_EQ(calendar_state::merge(states[0], {}), with_state);
}

} // namespace
} // namespace orrery
