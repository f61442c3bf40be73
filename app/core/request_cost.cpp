#include "app/core/request_cost.hpp"

#include "app/core/fetch_events.hpp"
#include "orrery/clock.hpp"
#include "orrery/text.hpp"

#include <string>

namespace tidewell {

std::size_t service_requests(std::string_view source, std::string_view timeframe,
                             std::optional<CalendarDate> start_date,
                             std::optional<CalendarDate> end_date) {
    const std::string source_key = orrery::text::to_lower(orrery::text::trim_view(source));
    const bool calendar_site = source_key == "forex factory" || source_key == "orrery";
    if (!calendar_site || timeframe != "specific") {
        return 1;
    }
    const CalendarDate start = start_date.value_or(orrery::clock::local_today());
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
