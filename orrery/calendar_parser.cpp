#include "orrery/calendar_parser.hpp"

#include "orrery/calendar_conversions.hpp"
#include "orrery/console.hpp"
#include "orrery/text.hpp"

#include <array>
#include <exception>
#include <optional>
#include <string_view>

namespace orrery::calendar_parser {
namespace {

// Cells are told apart by words in their markup, searched in the lower-cased markup. The
// patterns are plain words with "|" alternatives, so a substring search is exact. ASCII
// lower-casing gives the same matches as full Unicode lower-casing here: the only characters
// outside ASCII whose lower case holds an ASCII letter are U+0130 (to "i" followed by U+0307,
// and no pattern ends in "i", so the combining mark always breaks a match) and U+212A KELVIN
// SIGN (to "k", which no pattern contains). The unit test checks this over all code points.
bool mentions(std::string_view markup, std::string_view word) {
    return markup.find(word) != std::string_view::npos;
}

enum class CellKind { Event, Date, Time, Currency, Actual, Forecast, Previous, Other };

CellKind classify(std::string_view markup, bool name_is_set) {
    if (!name_is_set && mentions(markup, "event")) {
        return CellKind::Event;
    }
    if (mentions(markup, "date")) {
        return CellKind::Date;
    }
    // "calendar__time" and "calendar__currency" contain the plain words already.
    if (mentions(markup, "time")) {
        return CellKind::Time;
    }
    if (mentions(markup, "currency")) {
        return CellKind::Currency;
    }
    if (mentions(markup, "actual")) {
        return CellKind::Actual;
    }
    if (mentions(markup, "forecast")) {
        return CellKind::Forecast;
    }
    if (mentions(markup, "previous")) {
        return CellKind::Previous;
    }
    return CellKind::Other;
}

RecordNumber read_number(const std::string& text) {
    try {
        return calendar_conversions::convert_to_float(text);
    } catch (const std::exception& error) {
        console::write_line(error.what());
        return 0LL;
    }
}

std::optional<html::Element> find_calendar_table(const html::Document& page,
                                                 std::string& missing_table) {
    std::vector<html::Element> sections;
    if (page.body()) {
        sections = page.body_descendants("section");
    } else {
        console::write_line("Warning: No body tag found in HTML. Searching entire document.");
        sections = page.descendants("section");
    }
    std::vector<html::Element> tables;
    if (sections.size() < 2) {
        console::write_line("Warning: Less than 2 sections found. Looking for table directly.");
        tables = page.descendants("table");
        if (tables.empty()) {
            missing_table = "No tables found in document";
        }
    } else {
        tables = sections[1].descendants("table");
        if (tables.empty()) {
            missing_table = "No tables found in calendar section";
        }
    }
    if (tables.empty()) {
        console::write_line(missing_table);
        return std::nullopt;
    }
    return tables.front();
}

class RowReader {
public:
    // The record of one row, or no value when the row is not kept.
    std::optional<CalendarRecord> read(const std::vector<html::Element>& cells) {
        CalendarRecord record;
        record.time = std::string();
        for (const html::Element& cell : cells) {
            read_cell(cell, record);
        }
        if (record.date.empty() && last_date_) {
            record.date = *last_date_;
        }
        const bool has_time = record.time && !record.time->empty();
        if (record.name.empty() || (record.currency.empty() && !has_time)) {
            return std::nullopt;
        }
        return record;
    }

private:
    void read_cell(const html::Element& cell, CalendarRecord& record) {
        markup_ = cell.markup();
        for (char& c : markup_) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        switch (classify(markup_, !record.name.empty())) {
        case CellKind::Event:
            record.name = cell.stripped_text();
            break;
        case CellKind::Date: {
            const std::string text = cell.stripped_text();
            if (text.empty()) {
                record.date = last_date_.value_or("");
            } else {
                record.date = normalise_weekday(text);
                last_date_ = record.date;
            }
            break;
        }
        case CellKind::Time: {
            std::string text = cell.stripped_text();
            if (text.empty()) {
                record.time = last_time_;
            } else {
                last_time_ = text;
                record.time = std::move(text);
            }
            break;
        }
        case CellKind::Currency:
            record.currency = cell.stripped_text();
            break;
        case CellKind::Actual:
            record.actual = read_number(cell.stripped_text());
            break;
        case CellKind::Forecast:
            record.forecast = read_number(cell.stripped_text());
            break;
        case CellKind::Previous:
            record.previous = read_number(cell.stripped_text());
            break;
        case CellKind::Other:
            break;
        }
    }

    std::optional<std::string> last_date_;
    std::optional<std::string> last_time_;
    std::string markup_;
};

} // namespace

std::string normalise_weekday(const std::string& date) {
    static constexpr std::array<std::string_view, 7> weekdays = {"Mon", "Tue", "Wed", "Thu",
                                                                 "Fri", "Sat", "Sun"};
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
        return std::string(weekday) + " " + text::trim(rest);
    }
    return date;
}

CalendarParse parse_calendar_page(const html::Document& page) {
    CalendarParse result;
    const auto table = find_calendar_table(page, result.missing_table);
    if (!table) {
        return result;
    }
    RowReader reader;
    for (const html::Element& row : table->descendants("tr")) {
        const std::vector<html::Element> cells = row.descendants("td");
        if (cells.empty()) {
            continue;
        }
        if (auto record = reader.read(cells)) {
            result.records.push_back(std::move(*record));
        }
    }
    return result;
}

} // namespace orrery::calendar_parser
