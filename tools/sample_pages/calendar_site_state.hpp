#pragma once

#include "sample_pages/sample_events.hpp"

#include <string>
#include <vector>

namespace tidewell::sample {

// The calendar state script that calendar-site pages carry: every event of the page, day by
// day, with the ids of their rows (the event's place in `events`, from 1).
std::string calendar_state_script(const std::vector<SampleEvent>& events);

// Day and time texts as the calendar site writes them: "Mon <span>Jan 5</span>", "8:30am".
std::string calendar_date_markup(std::chrono::year_month_day day);
std::string calendar_time_text(const Release& release);

} // namespace tidewell::sample
