#pragma once

#include <string>

namespace tidewell::bench {

// A month page of the calendar site's shape: body, sidebar and calendar sections, one tbody
// per day with a day-breaker row, the date cell on the first row of each day, and event rows
// with the site's cell markup (nested spans, comment placeholders, abbr-wrapped currencies,
// revised values, subscription and detail cells).
std::string calendar_month_page(int days, int events_per_day);

} // namespace tidewell::bench
