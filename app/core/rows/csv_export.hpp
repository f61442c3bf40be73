#pragma once

#include "app/core/rows/event_row.hpp"

#include <array>
#include <chrono>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// Writes the rows as CSV: UTF-8 byte-order mark, a header of DISPLAY_COLUMNS, one line per row,
// CRLF after every line; a field is quoted only when it holds a comma, a double quote, CR or LF.
// The hidden date is not written.
void write_events_csv(std::ostream& out, const std::vector<EventRow>& rows);

// The same bytes as one string.
std::string events_csv(const std::vector<EventRow>& rows);

// The columns the detailed export writes after DISPLAY_COLUMNS: the impact level, the calendars
// that list the event (rows merged from both) and the IANA zone Date and Time are written in.
inline constexpr std::array<std::string_view, 3> DETAIL_COLUMNS = {"Impact", "Sources",
                                                                   "Time zone"};

// The file of events_csv with DETAIL_COLUMNS after the eight, in the same format; a value the
// row does not have is an empty field.
std::string events_csv_with_details(const std::vector<EventRow>& rows);

// One line of such a file: the fields, each neutralized and quoted as above, then CRLF.
void write_csv_line(std::ostream& out, const std::vector<std::string_view>& fields);
// The same line appended to `out`.
void append_csv_line(std::string& out, std::span<const std::string_view> fields);

// The name an export of `source`'s rows is offered under on `day`:
// "tidewell-fx-street-2026-03-10.csv", the source lower-cased with its spaces as hyphens.
std::string export_file_name(std::string_view source, std::chrono::year_month_day day);

} // namespace tidewell
