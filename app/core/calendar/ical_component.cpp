/*
 * Wraps libical for building calendars and events, reading them back and replacing their alarms. A
 * calendar from new_calendar receives events from release_event, whose UIDs come from unique_uids,
 * and text_of turns the whole into text; parse_calendar and x_property go the other way on a later
 * write. Adding a property or component hands it to its parent, so the Component at the top frees
 * the whole tree.
 */
#include "app/core/calendar/ical_component.hpp"

#include "app/core/calendar/calendar_ics.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/core/rows/watch_key.hpp"
#include "base/text/text.hpp"

#include <cstdlib>
#include <map>

namespace tidewell::ical {
namespace {

void add(icalcomponent* component, icalproperty* property) {
    icalcomponent_add_property(component, property);
}

// An empty value writes no property, and x_property reads a missing property back as empty text,
// so the round trip loses nothing.
void add_x(icalcomponent* component, const char* name, std::string_view value) {
    if (value.empty()) {
        return;
    }
    icalproperty* property = icalproperty_new_x(std::string(value).c_str());
    icalproperty_set_x_name(property, name);
    add(component, property);
}

// icaltime_null_date marks the value as a date without a clock time; set_alarm relies on that mark
// to recognise all-day events.
icaltimetype date_value(std::chrono::year_month_day day) {
    icaltimetype value = icaltime_null_date();
    value.year = static_cast<int>(day.year());
    value.month = static_cast<int>(static_cast<unsigned>(day.month()));
    value.day = static_cast<int>(static_cast<unsigned>(day.day()));
    return value;
}

icaltimetype utc_value(std::chrono::sys_seconds instant) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(instant.time_since_epoch().count()), 0,
                                         icaltimezone_get_utc_timezone());
}

// Currency "USD" and event "CPI" give "USD CPI"; an empty currency leaves no leading space.
std::string summary_of(const EventRow& row) {
    const std::string currency = base::text::trim(row.currency);
    const std::string event = base::text::trim(row.event);
    return currency.empty() ? event : currency + " " + event;
}

} // namespace

Component new_calendar() {
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    add(calendar.get(), icalproperty_new_version("2.0"));
    add(calendar.get(), icalproperty_new_prodid(std::string(ICS_PRODUCT_ID).c_str()));
    add(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    add_x(calendar.get(), "X-WR-CALNAME", ICS_CALENDAR_NAME);
    return calendar;
}

std::vector<std::optional<std::string>> unique_uids(std::string_view source,
                                                    const std::vector<EventRow>& rows) {
    std::vector<std::optional<std::string>> uids;
    uids.reserve(rows.size());
    std::map<std::string, int, std::less<>> seen;
    for (const EventRow& row : rows) {
        std::optional<std::string> uid = release_uid(source, row);
        if (uid) {
            // Counts the UID before its suffix, so a third row with "a@b" becomes "a-3@b"; which
            // row gets which suffix follows row order. The insert needs an "@" in the UID: without
            // one, rfind gives npos and insert throws.
            const int count = ++seen[*uid];
            if (count > 1) {
                uid->insert(uid->rfind('@'), "-" + std::to_string(count));
            }
        }
        uids.push_back(std::move(uid));
    }
    return uids;
}

Component release_event(std::string_view source, const EventRow& row, const std::string& uid,
                        std::chrono::sys_seconds stamp,
                        std::optional<std::chrono::minutes> alarm_lead) {
    Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent* e = event.get();
    add(e, icalproperty_new_uid(uid.c_str()));
    add(e, icalproperty_new_dtstamp(utc_value(stamp)));
    if (const auto release = release_moment(row)) {
        add(e, icalproperty_new_dtstart(utc_value(*release)));
    } else {
        // DTEND is exclusive in iCalendar, so an all-day event ends on the next day. Adding on
        // sys_days carries over month ends: an event on 31 January ends on 1 February.
        const auto day = std::chrono::sys_days{*row._date};
        add(e, icalproperty_new_dtstart(date_value(day)));
        add(e, icalproperty_new_dtend(date_value(day + std::chrono::days{1})));
    }
    add(e, icalproperty_new_summary(summary_of(row).c_str()));
    add(e, icalproperty_new_description(release_description(source, row).c_str()));
    if (const std::string impact(label_of(row.impact)); !impact.empty()) {
        add(e, icalproperty_new_categories(impact.c_str()));
    }
    // A release takes no time in the user's day.
    add(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    add_x(e, SOURCE_PROPERTY, row_source_label(source, row));
    add_x(e, INDICATOR_PROPERTY, base::text::trim(row.indicator_id));
    add_x(e, CURRENCY_PROPERTY, base::text::trim(row.currency));
    add_x(e, EVENT_PROPERTY, base::text::trim(row.event));
    add_x(e, IMPACT_PROPERTY, std::string(label_of(row.impact)));
    add_x(e, DATE_PROPERTY, iso_text(*row._date));
    // Comes last because set_alarm reads the DTSTART and SUMMARY added above.
    set_alarm(e, alarm_lead);
    return event;
}

void set_alarm(icalcomponent* event, std::optional<std::chrono::minutes> lead) {
    // Alarms are collected before any is removed, since libical keeps the walk's position inside
    // the event and a removal would disturb it.
    std::vector<icalcomponent*> alarms;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm != nullptr; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        alarms.push_back(alarm);
    }
    for (icalcomponent* alarm : alarms) {
        // The event gives up ownership on removal, so the alarm has to be freed here.
        icalcomponent_remove_component(event, alarm);
        icalcomponent_free(alarm);
    }
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    // The old alarms are gone by now, so a missing lead, a missing start or an all-day start
    // leaves the event without one.
    if (!lead || start == nullptr || icalproperty_get_dtstart(start).is_date) {
        return;
    }
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icaltriggertype trigger = icaltriggertype_from_int(0);
    // A negative duration fires before the start: a lead of 15 minutes becomes -900 seconds.
    trigger.duration =
        icaldurationtype_from_int(-static_cast<int>(std::chrono::seconds{*lead}.count()));
    add(alarm, icalproperty_new_trigger(trigger));
    add(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    const char* summary = icalcomponent_get_summary(event);
    add(alarm, icalproperty_new_description(summary != nullptr ? summary : ""));
    icalcomponent_add_component(event, alarm);
}

std::string x_property(icalcomponent* event, std::string_view name) {
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* x_name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (x_name != nullptr && value != nullptr && name == x_name) {
            return value;
        }
    }
    return {};
}

std::string text_of(icalcomponent* component) {
    // The _r variant returns a buffer that the caller owns, hence the copy and the free.
    char* text = icalcomponent_as_ical_string_r(component);
    if (text == nullptr) {
        return {};
    }
    std::string result(text);
    std::free(text);
    return result;
}

std::optional<Component> parse_calendar(std::string_view text) {
    // The copy supplies the terminating null that a string_view may lack.
    Component parsed(icalparser_parse_string(std::string(text).c_str()));
    if (!parsed) {
        return std::nullopt;
    }
    if (icalcomponent_isa(parsed.get()) == ICAL_VCALENDAR_COMPONENT) {
        return parsed;
    }
    // Text with several top-level components is parsed into a wrapper component; the first
    // VCALENDAR inside it is taken.
    icalcomponent* inner =
        icalcomponent_get_first_component(parsed.get(), ICAL_VCALENDAR_COMPONENT);
    if (inner == nullptr) {
        return std::nullopt;
    }
    // Detached before parsed goes out of scope, which would otherwise free inner along with its
    // parent.
    icalcomponent_remove_component(parsed.get(), inner);
    return Component(inner);
}

} // namespace tidewell::ical
