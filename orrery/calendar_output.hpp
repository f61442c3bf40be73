#pragma once

#include "orrery/calendar_record.hpp"
#include "orrery/news_records.hpp"
#include "orrery/record_table.hpp"

#include <string>
#include <vector>

// The two result forms of the calendar client: the records themselves, or a table. Library-only:
// the app and tidewell-cli take the records as the page gives them (see forex_factory.hpp).
namespace orrery::calendar_output {

// Columns "Date", "Time", "Currency", "Name", "Actual", "Forecast", "Previous", one row per
// record; an empty list gives a table without rows or columns.
RecordTable calendar_table(const std::vector<CalendarRecord>& records);

// Columns "Title", "Link"; an empty list gives a table without rows or columns.
RecordTable news_table(const std::vector<NewsStory>& stories);
// Columns "Title", "Link" and one row per link, the title repeated in every row.
RecordTable news_event_table(const NewsEventInfo& info);

// True when all seven values are equal, numbers compared by value (0 equals 0.0).
bool same_values(const CalendarRecord& a, const CalendarRecord& b);

// Fills each "" date, then each "" time, from the record before it, in list order and in
// place. "The record before" is found by value: the one before the first record equal to it,
// and the last record of the list for the first one. A time without value stays without.
void fill_empty_dates(std::vector<CalendarRecord>& records);

// "<first date> - <data type> Orrery Data.csv"
std::string csv_file_name(const std::string& first_date, const std::string& data_type);

inline constexpr const char* news_csv_file_name = "Orrery News Stories.csv";

} // namespace orrery::calendar_output
