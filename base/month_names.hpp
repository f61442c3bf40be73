#pragma once

#include <array>
#include <string_view>

namespace base {

// The English month abbreviations in lower case, January first: the calendar site's address
// tokens ("jan.2026"), and the month names its pages and the widget write, once compared
// without letter case.
inline constexpr std::array<std::string_view, 12> MONTH_ABBREVIATIONS = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

} // namespace base
