#pragma once

#include "sample_pages/sample_events.hpp"

#include <chrono>
#include <string>

namespace tidewell::sample {

// A calendar-site page with the sample events of `days`, marked up as the site does: a body
// with a sidebar section and a calendar section holding the calendar table, a day-breaker row
// before each day, the date cell on the first row of a day only, the time only where it
// changes. The page states its zone, the sample zone, in the head's settings script and in the
// body's print header. It carries the calendar state of all its events in the head and, for
// views of more than one day, draws only the first 20 event rows, as browsers do, with blank
// rows for the rest.
std::string calendar_site_page(DaySpan days, std::chrono::year_month_day today,
                               std::span<const OneOffRelease> one_off = {});

} // namespace tidewell::sample
