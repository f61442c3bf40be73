#pragma once

#include "sample_pages/page_zone.hpp"
#include "sample_pages/sample_events.hpp"

#include <chrono>
#include <string>

namespace tidewell::sample {

// A calendar-widget page with the sample events of `days`, marked up as the widget does: a
// date heading row before each day's event rows, a flag per event, and a volatility column
// when asked for (the day view). Times and days are those of `zone` (an IANA id).
std::string widget_page(DaySpan days, std::chrono::year_month_day today, bool with_volatility,
                        std::string_view zone = sample_zone,
                        std::span<const OneOffRelease> one_off = {});

// The date heading the widget writes: "Monday, Jan 06".
std::string widget_date_heading(std::chrono::year_month_day day);

} // namespace tidewell::sample
