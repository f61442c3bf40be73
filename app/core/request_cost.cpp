#include "app/core/request_cost.hpp"

#include "app/core/fetch_choices.hpp"
#include "app/core/fetch_events.hpp"
#include "base/clock.hpp"

#include <string>

namespace tidewell {

std::size_t service_requests(std::string_view source, std::string_view timeframe,
                             std::optional<CalendarDate> start_date,
                             std::optional<CalendarDate> end_date) {
    if (source_named(source) != Source::calendar_site || timeframe != SPECIFIC_KEY) {
        return 1;
    }
    const CalendarDate start = start_date.value_or(base::clock::local_today());
    const CalendarDate end = end_date.value_or(start);
    if (end < start) {
        return 0; // refused before any request
    }
    return _months_between(start, end).size();
}

std::string range_cost_question(std::size_t requests) {
    return "This range needs " + std::to_string(requests) +
           " requests to the scraping service. Continue?";
}

} // namespace tidewell
