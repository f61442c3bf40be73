#include "orrery/calendar_state_records.hpp"

#include "base/console.hpp"
#include "base/html/document.hpp"
#include "base/text/text.hpp"
#include "orrery/calendar_conversions.hpp"
#include "orrery/calendar_marks.hpp"
#include "orrery/calendar_parser.hpp"

#include <array>
#include <exception>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace orrery::calendar_state {
namespace {

RecordNumber read_number(const std::string& text) {
    try {
        return calendar_conversions::convert_to_float(text);
    } catch (const std::exception& error) {
        base::console::write_line(error.what());
        return 0LL;
    }
}

// The day's date markup read as a date cell is: markup stripped. Text without markup,
// entities, NUL or CR (which the parser drops or rewrites) reads as itself, trimmed.
std::string date_cell_text(const std::string& markup) {
    if (markup.find_first_of(std::string_view("<&\r\0", 4)) == std::string::npos) {
        return base::text::trim(markup);
    }
    const std::string page = "<table><tr><td>" + markup + "</td></tr></table>";
    const base::html::Document document(page);
    const auto cell = document.first_descendant("td");
    return cell ? cell->stripped_text() : std::string();
}

// What tells a drawn row without an id and an event apart: date, time, currency and name.
using EventKey = std::array<std::string, 4>;

EventKey key_of(const CalendarRecord& record) {
    return {record.date, record.time.value_or(""), record.currency, record.name};
}

// Builds the records of events without a drawn row, carrying dates and times from event to
// event as the table reading carries them from row to row.
class EventReader {
public:
    void start_day(const StateDay& day) {
        auto [found, added] = date_texts_.try_emplace(day.date);
        if (added) {
            found->second = date_cell_text(day.date);
        }
        const std::string& text = found->second;
        if (!text.empty()) {
            last_date_ = calendar_parser::normalise_weekday(text);
        }
        date_ = last_date_.value_or("");
    }

    std::optional<CalendarRecord> read(const StateEvent& event) {
        CalendarRecord record;
        record.date = date_;
        const std::string time = base::text::trim(event.time_label);
        if (time.empty()) {
            record.time = last_time_;
        } else {
            record.time = time;
            last_time_ = time;
        }
        record.currency = base::text::trim(event.currency);
        record.name = base::text::trim(event.name);
        record.actual = read_number(event.actual);
        record.forecast = read_number(event.forecast);
        const std::string& previous = event.revision.empty() ? event.previous : event.revision;
        record.previous = read_number(previous);
        record.impact = calendar_marks::impact_of_classes(event.impact_class);
        record.outcome = calendar_marks::outcome_of_mark(event.actual_better_worse);
        record.published = {base::text::trim(event.actual), base::text::trim(event.forecast),
                            base::text::trim(previous)};
        record.indicator_id = event.indicator_id.value_or("");
        const bool has_time = record.time && !record.time->empty();
        if (record.name.empty() || (record.currency.empty() && !has_time)) {
            return std::nullopt;
        }
        return record;
    }

    // The date, time, currency and name the event's record gets.
    EventKey key(const StateEvent& event) const {
        std::string time = base::text::trim(event.time_label);
        if (time.empty()) {
            time = last_time_.value_or("");
        }
        return {date_, std::move(time), base::text::trim(event.currency),
                base::text::trim(event.name)};
    }

    // A drawn row stands for the event: its time is the one carried on.
    void drawn(const std::optional<CalendarRecord>& record, const StateEvent& event) {
        if (record && record->time && !record->time->empty()) {
            last_time_ = record->time;
        } else if (const std::string time = base::text::trim(event.time_label); !time.empty()) {
            last_time_ = time;
        }
    }

private:
    // The texts of day markup read before, which a state may repeat any number of times.
    std::unordered_map<std::string, std::string> date_texts_;
    std::optional<std::string> last_date_;
    std::string date_;
    std::optional<std::string> last_time_;
};

} // namespace

bool describes(const State& state, const std::vector<DrawnRow>& rows) {
    std::unordered_set<std::string_view> drawn;
    for (const DrawnRow& row : rows) {
        if (row.id) {
            drawn.insert(*row.id);
        }
    }
    if (drawn.empty()) {
        return true;
    }
    for (const StateDay& day : state) {
        for (const StateEvent& event : day.events) {
            if (event.id && drawn.contains(*event.id)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<CalendarRecord> merge(const State& state, std::vector<DrawnRow> rows) {
    // Each event takes the first drawn row of its id not taken yet; an event that has none
    // takes the first kept row without an id that has its date, time, currency and name.
    std::unordered_map<std::string_view, std::vector<std::size_t>> rows_by_id;
    std::map<EventKey, std::vector<std::size_t>> rows_by_key;
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (rows[i].id) {
            rows_by_id[*rows[i].id].push_back(i);
        } else if (rows[i].record) {
            rows_by_key[key_of(*rows[i].record)].push_back(i);
        }
    }
    std::vector<bool> taken(rows.size(), false);
    std::vector<CalendarRecord> records;
    EventReader reader;
    for (const StateDay& day : state) {
        reader.start_day(day);
        for (const StateEvent& event : day.events) {
            std::optional<std::size_t> row;
            if (event.id) {
                if (const auto found = rows_by_id.find(*event.id);
                    found != rows_by_id.end() && !found->second.empty()) {
                    row = found->second.back();
                    found->second.pop_back();
                }
            }
            if (!row && !rows_by_key.empty()) {
                if (const auto found = rows_by_key.find(reader.key(event));
                    found != rows_by_key.end() && !found->second.empty()) {
                    row = found->second.back();
                    found->second.pop_back();
                }
            }
            if (!row) {
                if (auto record = reader.read(event)) {
                    records.push_back(std::move(*record));
                }
                continue;
            }
            taken[*row] = true;
            reader.drawn(rows[*row].record, event);
            if (rows[*row].record) {
                records.push_back(*rows[*row].record);
                records.back().indicator_id = event.indicator_id.value_or("");
            }
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!taken[i] && rows[i].record) {
            records.push_back(std::move(*rows[i].record));
        }
    }
    return records;
}

} // namespace orrery::calendar_state
