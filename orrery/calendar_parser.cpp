/*
 * Reads a calendar page into records. parse_calendar_page finds the table, turns its rows into
 * drawn rows through a RowReader, then looks in the page's scripts for a state that describes
 * those rows. With a state, the records come from merging the two; without one, they are the rows
 * that gave a record. Rows have to be read in document order, because RowReader carries the last
 * date and time from one to the next.
 */
#include "orrery/calendar_parser.hpp"

#include "base/console.hpp"
#include "base/text/text.hpp"
#include "orrery/calendar_cells.hpp"
#include "orrery/calendar_state_records.hpp"
#include "orrery/scraper/scraper.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace orrery::calendar_parser {
namespace {

// With two or more sections only the second is searched, and a table elsewhere does not stand in
// for it. Otherwise the first table of the whole page is taken. When none is found, missing_table
// receives the message that also goes to the console; on success it is left as it was.
std::optional<base::html::Element> find_calendar_table(const base::html::Document& page,
                                                       std::string& missing_table) {
    std::vector<base::html::Element> sections;
    if (page.body()) {
        sections = page.body_descendants("section");
    } else {
        base::console::write_line("Warning: No body tag found in HTML. Searching entire document.");
        sections = page.descendants("section");
    }
    std::optional<base::html::Element> table;
    if (sections.size() < 2) {
        base::console::write_line(
            "Warning: Less than 2 sections found. Looking for table directly.");
        table = page.first_descendant("table");
        if (!table) {
            missing_table = "No tables found in document";
        }
    } else {
        table = sections[1].first_descendant("table");
        if (!table) {
            missing_table = "No tables found in calendar section";
        }
    }
    if (!table) {
        base::console::write_line(missing_table);
    }
    return table;
}

// Reads the rows of one calendar table in order; dates and times carry over from row to row.
class RowReader {
public:
    explicit RowReader(const base::html::Element& table)
        : cells_(table) {}

    // The table's rows, each with its cells.
    const base::html::Element::Nested& rows() const { return cells_.rows(); }

    // The record of one row, or no value when the row is not kept.
    std::optional<CalendarRecord> read(std::span<const base::html::Element> cells) {
        // The fields point into the cell texts until the row is done: a row reads the cells of
        // tables nested in it too, and copying their texts for each would cost their size.
        Draft draft;
        for (const base::html::Element& cell : cells) {
            read_cell(cell, draft);
        }
        // A row without a date cell belongs to the last date seen. The time is not carried over
        // this way: without a time cell it stays "".
        if (draft.date.empty() && last_date_) {
            draft.date = *last_date_;
        }
        // A row needs a name and either a currency or a time. A row dropped here has already
        // updated the carried date and time, so a row holding only a date still dates the rows
        // after it.
        const bool has_time = draft.time && !draft.time->empty();
        if (draft.name.empty() || (draft.currency.empty() && !has_time)) {
            return std::nullopt;
        }
        // The views become strings of the record's own here, so it can outlive the reader, which
        // read_rows drops on return.
        CalendarRecord record;
        record.date = draft.date;
        if (draft.time) {
            record.time = std::string(*draft.time);
        }
        record.currency = draft.currency;
        record.name = draft.name;
        record.actual = draft.actual;
        record.forecast = draft.forecast;
        record.previous = draft.previous;
        record.impact = draft.impact;
        record.outcome = draft.outcome;
        record.published = {std::string(draft.published_actual),
                            std::string(draft.published_forecast),
                            std::string(draft.published_previous)};
        return record;
    }

private:
    struct Draft {
        std::string_view date;
        // "" means that the row has no time cell; no value means that its time cell was empty
        // before any time had been seen.
        std::optional<std::string_view> time = std::string_view();
        std::string_view currency;
        std::string_view name;
        RecordNumber actual = 0LL;
        RecordNumber forecast = 0LL;
        RecordNumber previous = 0LL;
        std::string_view impact;
        std::string_view outcome;
        std::string_view published_actual;
        std::string_view published_forecast;
        std::string_view published_previous;
    };

    void read_cell(const base::html::Element& cell, Draft& draft) {
        // An empty event cell leaves the name unset, so the next cell mentioning "event" can still
        // give it.
        const auto [kind, text] = cells_.read(cell, !draft.name.empty());
        // The impact cell is known by its class, whatever words its markup holds.
        if (const std::string_view impact = cells_.impact(cell); !impact.empty()) {
            draft.impact = impact;
        }
        switch (kind) {
        case CellKind::Event:
            draft.name = text;
            break;
        case CellKind::Date:
            if (text.empty()) {
                draft.date = last_date_.value_or("");
            } else {
                draft.date = cells_.date(cell);
                // The string behind this view may be overwritten by the next call of date, so the
                // carried view is renewed right after each call.
                last_date_ = draft.date;
            }
            break;
        case CellKind::Time:
            if (text.empty()) {
                draft.time = last_time_;
            } else {
                last_time_ = text;
                draft.time = text;
            }
            break;
        // A later currency cell replaces an earlier one of the same row, even with empty text; the
        // number cells do the same.
        case CellKind::Currency:
            draft.currency = text;
            break;
        case CellKind::Actual:
            draft.actual = read_number(cell);
            // The text is kept beside the number because an empty cell and "0.0%" both read as
            // 0.0.
            draft.published_actual = text;
            draft.outcome = cells_.outcome(cell);
            break;
        case CellKind::Forecast:
            draft.forecast = read_number(cell);
            draft.published_forecast = text;
            break;
        case CellKind::Previous:
            draft.previous = read_number(cell);
            draft.published_previous = text;
            break;
        case CellKind::Other:
            break;
        }
    }

    // A failed reading gives 0 and writes its message for each row that reads the cell, so a cell
    // inside nested rows can report more than once.
    RecordNumber read_number(const base::html::Element& cell) {
        const CellNumber& number = cells_.number(cell);
        if (number.failure) {
            base::console::write_line(*number.failure);
        }
        return number.value;
    }

    CalendarCells cells_;
    // Views into cells_, which lives as long as the reader.
    std::optional<std::string_view> last_date_;
    // Set only by a time cell with text, so it holds either no value or a time that is not empty.
    std::optional<std::string_view> last_time_;
};

// The first state of the page's scripts that is the table's calendar's. Its dates are parsed as
// markup, so the elements they hold count against the page's limit with the page's own.
std::optional<calendar_state::State> find_state(const base::html::Document& page,
                                                const std::vector<calendar_state::DrawnRow>& rows) {
    calendar_state::StateLimits limits;
    const std::size_t page_elements = page.element_count();
    // The comparison guards the unsigned subtraction: a page at or over the limit leaves 0 instead
    // of wrapping round to a huge allowance.
    limits.max_date_elements =
        scraper::max_page_elements > page_elements ? scraper::max_page_elements - page_elements : 0;
    for (const base::html::Element& script : page.descendants("script")) {
        for (auto& state : calendar_state::read_states(script.full_text(), limits)) {
            if (calendar_state::describes(state, rows)) {
                // state refers to an element of the list, so without the move the whole state
                // would be copied.
                return std::move(state);
            }
        }
    }
    return std::nullopt;
}

// The rows of the table as drawn. The reader's lookups go with it when this returns, before
// the records are gathered.
std::vector<calendar_state::DrawnRow> read_rows(const base::html::Element& table) {
    RowReader reader(table);
    const base::html::Element::Nested& table_rows = reader.rows();
    std::vector<calendar_state::DrawnRow> rows;
    rows.reserve(table_rows.outer.size());
    for (const auto& row : table_rows.outer) {
        const std::span<const base::html::Element> cells = table_rows.inner_of(row);
        // Rows without cells are left out, but a row that has cells and gives no record stays in
        // the list, so the state lookup and the merge receive it too.
        if (cells.empty()) {
            continue;
        }
        calendar_state::DrawnRow drawn{std::nullopt, reader.read(cells)};
        if (const auto id = row.element.attribute("data-event-id")) {
            drawn.id = std::string(*id);
        }
        rows.push_back(std::move(drawn));
    }
    return rows;
}

} // namespace

std::string normalise_weekday(const std::string& date) {
    static constexpr std::array<std::string_view, 7> weekdays = {"Mon", "Tue", "Wed", "Thu",
                                                                 "Fri", "Sat", "Sun"};
    // Weekdays are tried from Mon to Sun, and the first one found anywhere in the text is used.
    // All its occurrences are cut out and one goes in front: "Jan 5Fri" leaves "Jan 5" and becomes
    // "Fri Jan 5". Text without a weekday comes back unchanged.
    for (const std::string_view weekday : weekdays) {
        if (date.find(weekday) == std::string::npos) {
            continue;
        }
        std::string rest;
        std::size_t from = 0;
        for (auto pos = date.find(weekday); pos != std::string::npos;
             pos = date.find(weekday, from)) {
            rest.append(date, from, pos - from);
            from = pos + weekday.size();
        }
        rest.append(date, from);
        return std::string(weekday) + " " + base::text::trim(rest);
    }
    return date;
}

CalendarParse parse_calendar_page(const base::html::Document& page) {
    CalendarParse result;
    const auto table = find_calendar_table(page, result.missing_table);
    if (!table) {
        return result;
    }
    std::vector<calendar_state::DrawnRow> rows = read_rows(*table);
    if (const auto state = find_state(page, rows)) {
        result.records = calendar_state::merge(*state, std::move(rows));
        return result;
    }
    // Counting first reserves just the room needed, as some rows may hold no record.
    result.records.reserve(static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [](const auto& row) { return row.record.has_value(); })));
    for (auto& row : rows) {
        if (row.record) {
            result.records.push_back(std::move(*row.record));
        }
    }
    return result;
}

} // namespace orrery::calendar_parser
