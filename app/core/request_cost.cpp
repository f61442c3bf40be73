/*
 * Counts the requests a fetch will cost and words the question that puts this number to the user.
 * Only a specific date range on the calendar site can cost that site more than one request.
 */
#include "app/core/request_cost.hpp"

#include "app/core/fetch_choices.hpp"
#include "app/core/fetch_events.hpp"
#include "base/clock.hpp"

#include <string>

namespace tidewell {

std::size_t service_requests(std::string_view source, std::string_view timeframe,
                             std::optional<CalendarDate> start_date,
                             std::optional<CalendarDate> end_date) {
    const std::optional<Source> chosen = source_named(source);
    std::size_t site_requests = 1;
    if ((chosen == Source::calendar_site || chosen == Source::both) && timeframe == SPECIFIC_KEY) {
        // Without a start the range begins today; without an end it is the start day alone.
        const CalendarDate start = start_date.value_or(base::clock::local_today());
        const CalendarDate end = end_date.value_or(start);
        if (end < start) {
            return 0; // refused before any request
        }
        // One request per entry of _months_between: three entries cost 3, or 4 when both sources
        // are chosen.
        site_requests = _months_between(start, end).size();
    }
    if (chosen == Source::both) {
        return site_requests + 1; // the widget's one request
    }
    // A source name that is not recognized also counts as one request.
    return chosen == Source::calendar_site ? site_requests : 1;
}

std::string range_cost_question(std::size_t requests) {
    return "This range needs " + std::to_string(requests) +
           " requests to the scraping service. Continue?";
}

} // namespace tidewell
