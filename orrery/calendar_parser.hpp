#pragma once

#include "orrery/calendar_record.hpp"
#include "base/html/document.hpp"

#include <string>
#include <vector>

namespace orrery::calendar_parser {

// The records of a calendar page, and the console line written when the page held no calendar
// table ("" when a table was found, even one without events).
struct CalendarParse {
    std::vector<CalendarRecord> records;
    std::string missing_table;
};

// Finds the calendar table by the page's sections and reads one record per event row, writing
// the search's warnings to the console.
CalendarParse parse_calendar_page(const base::html::Document& page);

// "MonJan 6" -> "Mon Jan 6": the first weekday abbreviation found is moved to the front.
std::string normalise_weekday(const std::string& date);

} // namespace orrery::calendar_parser
