#pragma once

#include <array>

namespace tidewell::window {

inline constexpr int COLUMN_MIN_WIDTH = 60;
inline constexpr std::array<int, 8> COLUMN_WIDTHS = {105, 100, 300, 145, 78, 95, 95, 90};
// Only "Event" and "Country" share width beyond the sum of the widths (or give it up first).
inline constexpr std::array<bool, 8> COLUMN_STRETCHES = {false, false, true,  true,
                                                         false, false, false, false};

// The column widths for a table whose visible width is `available` pixels: the stretching
// columns share any extra width evenly, and when the table is narrower they shrink evenly,
// never below the minimum width.
std::array<int, 8> column_widths(int available);

} // namespace tidewell::window
