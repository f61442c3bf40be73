/*
 * Lays calendar records and news stories out as tables and fills gaps in the records. The table
 * builders copy fields into rows in the order of the column names. Filling works in place on the
 * caller's list: for each gap it looks up a neighbour through record_before, which identifies a
 * record with same_values rather than by its position alone.
 */
#include "orrery/calendar_output.hpp"

#include <algorithm>

namespace orrery::calendar_output {
namespace {

TableCell number_cell(const RecordNumber& number) {
    return std::visit([](auto value) { return TableCell(value); }, number);
}

double as_double(const RecordNumber& number) {
    return std::visit([](auto value) { return static_cast<double>(value); }, number);
}

// Index of the first record equal to `record`; the record itself is in the list.
std::size_t first_equal_position(const std::vector<CalendarRecord>& records,
                                 const CalendarRecord& record) {
    // The address test makes sure that the record is found even when a NaN makes it unequal to
    // itself.
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& other) {
        return &other == &record || same_values(other, record);
    });
    return static_cast<std::size_t>(found - records.begin());
}

const CalendarRecord& record_before(const std::vector<CalendarRecord>& records,
                                    const CalendarRecord& record) {
    const std::size_t position = first_equal_position(records, record);
    // In a list A, B, B the record before the second B is A, as the search stops at the first B.
    // In a list of one, the record is its own predecessor.
    return records[position == 0 ? records.size() - 1 : position - 1];
}

} // namespace

RecordTable calendar_table(const std::vector<CalendarRecord>& records) {
    if (records.empty()) {
        return RecordTable();
    }
    RecordTable table({"Date", "Time", "Currency", "Name", "Actual", "Forecast", "Previous"});
    for (const CalendarRecord& record : records) {
        table.add_row({record.date,
                       record.time ? TableCell(*record.time) : TableCell(std::monostate{}),
                       record.currency, record.name, number_cell(record.actual),
                       number_cell(record.forecast), number_cell(record.previous)});
    }
    return table;
}

RecordTable news_table(const std::vector<NewsStory>& stories) {
    if (stories.empty()) {
        return RecordTable();
    }
    RecordTable table({"Title", "Link"});
    for (const NewsStory& story : stories) {
        table.add_row({story.title, story.link});
    }
    return table;
}

// Unlike the tables above, this one keeps its columns when it has no rows.
RecordTable news_event_table(const NewsEventInfo& info) {
    RecordTable table({"Title", "Link"});
    for (const std::string& link : info.link) {
        table.add_row({info.title, link});
    }
    return table;
}

// Impact, outcome and the published texts are not compared, so records that differ only there
// count as equal.
bool same_values(const CalendarRecord& a, const CalendarRecord& b) {
    return a.date == b.date && a.time == b.time && a.currency == b.currency && a.name == b.name &&
           as_double(a.actual) == as_double(b.actual) &&
           as_double(a.forecast) == as_double(b.forecast) &&
           as_double(a.previous) == as_double(b.previous);
}

void fill_empty_dates(std::vector<CalendarRecord>& records) {
    // Going forward lets a filled value pass on: of three different records dated "Mon Jan 1", ""
    // and "", the second takes the first's date and the third then takes it from the second. Each
    // lookup scans from the start of the list.
    for (CalendarRecord& record : records) {
        // The date is filled first, so the time's lookup already sees the new date.
        if (record.date.empty()) {
            record.date = record_before(records, record).date;
        }
        if (record.time && record.time->empty()) {
            record.time = record_before(records, record).time;
        }
    }
}

std::string csv_file_name(const std::string& first_date, const std::string& data_type) {
    return first_date + " - " + data_type + " Orrery Data.csv";
}

} // namespace orrery::calendar_output
