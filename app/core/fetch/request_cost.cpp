/*
 * Predicts how many service requests a fetch will need, without sending any, by resolving the
 * window to days and counting the calendar months they touch. It has to follow the same defaults
 * and zone rules as the fetch itself, or the number shown to the user drifts from the real cost.
 */
#include "app/core/fetch/request_cost.hpp"

#include "app/core/zones/day_window.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/fetch/source_rows.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/clock.hpp"

#include <string>

namespace tidewell {

std::size_t service_requests(std::string_view source, std::string_view timeframe,
                             std::optional<CalendarDate> start_date,
                             std::optional<CalendarDate> end_date,
                             const std::optional<std::string>& days_zone) {
    const std::optional<Source> chosen = source_named(source);
    const bool site = chosen == Source::calendar_site || chosen == Source::both;
    // An unknown zone is treated like none: today is then the local day and the window is not
    // widened.
    const bool in_zone = days_zone && is_known_zone(*days_zone);
    std::size_t site_requests = 1;
    if (site && (timeframe == SPECIFIC_KEY || in_zone)) {
        const CalendarDate today =
            in_zone ? today_in_zone(*days_zone).value_or(base::clock::local_today())
                    : base::clock::local_today();
        const CalendarDate start = timeframe == SPECIFIC_KEY ? start_date.value_or(today) : today;
        const CalendarDate end = timeframe == SPECIFIC_KEY ? end_date.value_or(start) : today;
        // An end date given alone is compared with today, so one before today also ends here.
        if (end < start) {
            return 0; // refused before any request
        }
        // Any other text than a key is refused before a request; it costs today's month here.
        DayWindow days = timeframe_days(timeframe_keyed(timeframe).value_or(Timeframe::specific),
                                        today, start, end);
        if (in_zone) {
            days = _site_days_covering(days, *days_zone);
        }
        // Months count whole, however few of their days are used: 30 January to 2 March touches
        // three months and costs 3, or 4 with the widget.
        site_requests = _months_between(days.first, days.last).size();
    }
    if (chosen == Source::both) {
        return site_requests + 1; // the widget's one request
    }
    return chosen == Source::calendar_site ? site_requests : 1;
}

std::string range_cost_question(std::size_t requests) {
    return "This range needs " + std::to_string(requests) +
           " requests to the scraping service. Continue?";
}

} // namespace tidewell
