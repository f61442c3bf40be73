#pragma once

#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <libical/ical.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// libical components owned in C++, and the VEVENT of one release: shared by the .ics export and
// the subscription file.
namespace tidewell::ical {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The names of the properties that let a later write tell which indicator an event belongs to.
inline constexpr const char* SOURCE_PROPERTY = "X-TIDEWELL-SOURCE";
inline constexpr const char* INDICATOR_PROPERTY = "X-TIDEWELL-INDICATOR";
inline constexpr const char* CURRENCY_PROPERTY = "X-TIDEWELL-CURRENCY";
inline constexpr const char* EVENT_PROPERTY = "X-TIDEWELL-EVENT";
inline constexpr const char* IMPACT_PROPERTY = "X-TIDEWELL-IMPACT";
inline constexpr const char* DATE_PROPERTY = "X-TIDEWELL-DATE"; // the published date, YYYY-MM-DD

// An empty VCALENDAR: VERSION, PRODID, CALSCALE and the calendar's name.
Component new_calendar();

// The UIDs of the rows, in order: release_uid, with "-2", "-3" before the "@" for a UID that an
// earlier row has already. No value for a row without a date.
std::vector<std::optional<std::string>> unique_uids(std::string_view source,
                                                    const std::vector<EventRow>& rows);

// The VEVENT of `row`'s release (the row has a date), with a VALARM `alarm_lead` before a release
// that has a release moment, when a lead is given.
Component release_event(std::string_view source, const EventRow& row, const std::string& uid,
                        std::chrono::sys_seconds stamp,
                        std::optional<std::chrono::minutes> alarm_lead);

// Replaces the event's alarms with one `lead` before its start; a DATE event gets none.
void set_alarm(icalcomponent* event, std::optional<std::chrono::minutes> lead);

// The value of an X- property of the event; empty when it has none.
std::string x_property(icalcomponent* event, std::string_view name);

// The whole component as text, CRLF line ends, folded.
std::string text_of(icalcomponent* component);

// The component parsed from `text`; no value when the text holds no VCALENDAR.
std::optional<Component> parse_calendar(std::string_view text);

} // namespace tidewell::ical
