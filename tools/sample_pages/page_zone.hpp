#pragma once

#include "sample_pages/sample_events.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The time zones of the sample pages: the calendar site states the zone its times are in, the
// widget writes its times in the zone its address asks for.
namespace tidewell::sample {

// The zone the sample releases are timed in, and the one the calendar-site pages state.
inline constexpr std::string_view sample_zone = "America/New_York";

// The wall-clock time of `zone` at `instant` (UTC's when ICU does not know the zone).
std::chrono::local_seconds local_time_in(std::string_view zone, std::chrono::sys_seconds instant);

// The head's settings script of a calendar-site page, as the site writes it (one property a
// line): `timezone: '-5'.replace('+', ''),` `timezone_name: 'America/New_York',`. The offset is
// the zone's on `day`.
std::string calendar_zone_script(std::string_view zone, std::chrono::year_month_day day);

// The body's print header: `<div>Calendar Time Zone: America/New_York (GMT -5)</div>`.
std::string calendar_zone_print_header(std::string_view zone, std::chrono::year_month_day day);

// The IANA zone named by the widget address's "timezone" parameter, a Windows zone name
// ("Eastern%20Standard%20Time"); the sample zone when the address names none that ICU knows.
std::string widget_page_zone(std::string_view path_and_query);

// An event as a page in another zone shows it: the day and time of day there.
struct ZonedEvent {
    SampleEvent event; // event.day is the day in the zone
    std::chrono::minutes time_of_day;
};

// The events of the span as seen in `zone`, in listing order: timed releases moved from the
// sample zone (daylight saving included), so events of the days around the span can move into
// it and events of its edges out of it; all-day and tentative events keep their day.
std::vector<ZonedEvent> events_in_zone(DaySpan span, std::chrono::year_month_day today,
                                       std::string_view zone,
                                       std::span<const OneOffRelease> one_off = {});

} // namespace tidewell::sample
