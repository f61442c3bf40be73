#pragma once

#include "orrery/calendar_record.hpp"
#include "quillon/widget_record.hpp"

#include <chrono>
#include <string_view>
#include <vector>

namespace tidewell::test {

// What the calendar-site client should read from a calendar page, read from the page text
// alone: the calendar state in the page's head lists every event, drawn or not.
std::vector<orrery::CalendarRecord> expected_calendar_records(std::string_view page);

// What the widget client should read from a widget page (the widget's eight currencies only),
// read from the page's rows; the headings carry no year, so the pages' `year` is given.
std::vector<quillon::WidgetRecord> expected_widget_records(std::string_view page,
                                                           std::chrono::year year);

} // namespace tidewell::test
