#pragma once

#include "orrery/calendar_record.hpp"
#include "quillon/widget_record.hpp"
#include "sample_pages/sample_events.hpp"

#include <vector>

namespace tidewell::test {

// What the calendar-site client should read from a generated page of these events.
std::vector<orrery::CalendarRecord>
expected_calendar_records(const std::vector<sample::SampleEvent>& events);

// What the widget client should read from a generated page of these events (the widget's eight
// currencies only); the pages' year must be the local year.
std::vector<quillon::WidgetRecord>
expected_widget_records(const std::vector<sample::SampleEvent>& events);

} // namespace tidewell::test
