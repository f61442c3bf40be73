#pragma once

#include <string>
#include <string_view>

// The one rule every CSV writer of the program applies to a text cell before quoting it: a
// spreadsheet reads a cell that starts with =, +, -, @, a tab or a carriage return as a
// formula, so such a cell gets a leading apostrophe. Numbers as calendars write them
// ("-0.3%", "+1.2K", "-15.7", "-4.11|3.9"), numbers in exponent form ("-1e-05") and
// placeholders made of punctuation alone ("-", "--") stay as they are.
namespace base::csv_cell {

// True for a signed or unsigned number with optional thousands commas, decimals and one unit
// (%, K, M, B, T), or two of them joined by "|".
bool is_calendar_number(std::string_view text);

// `text`, with an apostrophe in front when a spreadsheet would take it for a formula.
std::string neutralized(std::string_view text);

} // namespace base::csv_cell
