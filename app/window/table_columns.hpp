#pragma once

#include <array>
#include <string_view>

namespace tidewell::window {

// The table's columns: the display columns with the narrow "Impact" marker column before
// "Event".
inline constexpr std::array<std::string_view, 9> TABLE_COLUMNS = {
    "Date", "Time", "Impact", "Event", "Country", "Currency", "Consensus", "Previous", "Actual"};

inline constexpr int COLUMN_MIN_WIDTH = 60;
// Their sum is about the table's visible width at the window's first size (1180 pixels), so
// "Country" then shows names such as "United Kingdom" whole.
inline constexpr std::array<int, 9> COLUMN_WIDTHS = {90, 72, 70, 159, 134, 70, 84, 76, 70};
// Only "Event" and "Country" share width beyond the sum of the widths (or give it up first).
inline constexpr std::array<bool, 9> COLUMN_STRETCHES = {false, false, false, true, true,
                                                         false, false, false, false};

// The index of a table column by its title; -1 for any other title.
int table_column(std::string_view title);

// The column widths for a table whose visible width is `available` pixels: the stretching
// columns share any extra width evenly, and when the table is narrower they shrink evenly,
// never below the minimum width.
std::array<int, 9> column_widths(int available);

} // namespace tidewell::window
