#pragma once

#include "app/core/rows/calendar_date.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// Beyond this many scraping-service requests the window asks before fetching.
inline constexpr std::size_t REQUESTS_WITHOUT_ASKING = 12;
// Beyond this many the command-line companion refuses unless allowed a higher number.
inline constexpr std::size_t CLI_REQUEST_LIMIT = 24;

// How many scraping-service requests fetch_events sends for these arguments: one per calendar
// month of the window for the calendar site's specific dates, one otherwise; both calendars
// ("Both") cost the site's requests and the widget's one. Missing dates default as in
// fetch_events (start today, end the start). With `days_zone` (FetchContext::days_zone) the
// calendar site costs one request per month of the days that cover the window, whatever the
// time frame.
std::size_t service_requests(std::string_view source, std::string_view timeframe,
                             std::optional<CalendarDate> start_date,
                             std::optional<CalendarDate> end_date,
                             const std::optional<std::string>& days_zone = std::nullopt);

// "This range needs N requests to the scraping service. Continue?"
std::string range_cost_question(std::size_t requests);

} // namespace tidewell
