#pragma once

#include "base/html/document.hpp"

#include <string_view>

// The impact level and the beat/miss mark of calendar-site events, read by their classes.
namespace orrery::calendar_marks {

// "High", "Medium", "Low" or "Non-Economic" for a class list holding icon--ff-impact-red, -ora,
// -yel or -gra; "" for none.
std::string_view impact_of_classes(std::string_view classes);

// Whether the cell is an impact cell (class calendar__impact).
bool is_impact_cell(const base::html::Element& cell);
// The level of an impact cell (class calendar__impact): by the class of the first span inside
// that has a known one; the span's title is often missing and not read. "" for any other cell.
std::string_view impact_of_cell(const base::html::Element& cell);

// "better" or "worse" for the first span of an actual cell with that class; "" for none.
std::string_view outcome_of_cell(const base::html::Element& cell);

// The state's actualBetterWorse: 1 better, 2 worse, anything else none.
std::string_view outcome_of_mark(long long mark);

} // namespace orrery::calendar_marks
