/*
 * Builds the subscribed calendar's text from a new fetch and the text of the previous write, then
 * saves it. write_subscription_file reads the old file, stops when it is not one of ours, passes
 * its text to subscription_ics and replaces the file only once the whole new text exists.
 * subscription_ics adds fetched rows first and old events second, so a UID that the fetch brought
 * wins over its older event. Old events are judged again from the X- properties stored in them.
 */
#include "app/core/calendar/calendar_subscription.hpp"

#include "app/core/alerts/alert_rules.hpp"
#include "app/core/calendar/calendar_ics.hpp"
#include "app/core/calendar/ical_component.hpp"
#include "app/core/fetch/event_merge.hpp"
#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace tidewell {
namespace {

using ical::Component;

// The days a fetch brought, in the calendars it asked.
struct Coverage {
    std::set<std::string> sources;
    // Set together with last from the first dated row, so one check covers both; they stay empty
    // when no row has a date.
    std::optional<CalendarDate> first;
    std::optional<CalendarDate> last;

    // Both ends are inclusive, and days between them count even when no row fell on them. With
    // rows on 3 and 7 March, an old event of the same source on 5 March is covered, so it is
    // dropped unless the fetch brought it again; one on 8 March is not covered.
    bool covers(const std::string& source, CalendarDate day) const {
        return first && sources.contains(source) && *first <= day && day <= *last;
    }
};

Coverage coverage_of(const SubscriptionFetch& fetch) {
    Coverage coverage;
    // A fetch of both sources must list each of them, since covers looks up one source name at a
    // time.
    if (source_named(fetch.source) == Source::both) {
        coverage.sources = {std::string(SITE_SOURCE_NAME), std::string(WIDGET_SOURCE_NAME)};
    } else {
        coverage.sources = {source_label(fetch.source)};
    }
    for (const EventRow& row : fetch.rows) {
        if (row._date) {
            coverage.first = coverage.first ? std::min(*coverage.first, *row._date) : *row._date;
            coverage.last = coverage.last ? std::max(*coverage.last, *row._date) : *row._date;
        }
    }
    return coverage;
}

// What an event written earlier says of its indicator, enough for the alert rules.
EventRow indicator_of(icalcomponent* event) {
    EventRow row;
    row.indicator_id = ical::x_property(event, ical::INDICATOR_PROPERTY);
    row.currency = ical::x_property(event, ical::CURRENCY_PROPERTY);
    row.event = ical::x_property(event, ical::EVENT_PROPERTY);
    row.impact = impact_labelled(ical::x_property(event, ical::IMPACT_PROPERTY));
    return row;
}

const char* uid_of(icalcomponent* event) {
    const char* uid = icalcomponent_get_uid(event);
    return uid != nullptr ? uid : "";
}

// The event as text without its DTSTAMP: two writes of the same release compare equal.
std::string content_of(icalcomponent* event) {
    Component copy(icalcomponent_new_clone(event));
    // Removing only detaches the property from the clone, so it is freed here. The search starts
    // over each time because the property it found is gone.
    while (icalproperty* stamp =
               icalcomponent_get_first_property(copy.get(), ICAL_DTSTAMP_PROPERTY)) {
        icalcomponent_remove_property(copy.get(), stamp);
        icalproperty_free(stamp);
    }
    return ical::text_of(copy.get());
}

bool written_by_us(icalcomponent* calendar) {
    // new_calendar writes ICS_PRODUCT_ID as the PRODID. The match is exact, and a calendar without
    // a PRODID fails it.
    icalproperty* product = icalcomponent_get_first_property(calendar, ICAL_PRODID_PROPERTY);
    const char* text = product != nullptr ? icalproperty_get_prodid(product) : nullptr;
    return text != nullptr && std::string_view(text) == ICS_PRODUCT_ID;
}

bool blank(std::string_view text) {
    return base::text::trim_view(text).empty();
}

} // namespace

SubscriptionCalendar subscription_ics(std::optional<std::string_view> previous,
                                      const SubscriptionFetch& fetch, const AlertSettings& rules,
                                      std::chrono::sys_seconds now, CalendarDate today) {
    // The limit day itself stays: with today 15 May it is 8 May, so an event of 8 May passes and
    // one of 7 May is dropped.
    const CalendarDate oldest{std::chrono::sys_days{today} - SUBSCRIPTION_KEEPS_PAST};
    const std::optional<std::chrono::minutes> lead = alert_lead(rules);

    std::optional<Component> before;
    if (previous && !blank(*previous)) {
        before = ical::parse_calendar(*previous);
    }
    // Borrowed pointers into before, which must outlive this map. emplace keeps the first event
    // when a UID occurs twice.
    std::map<std::string, icalcomponent*, std::less<>> earlier;
    if (before) {
        for (icalcomponent* event =
                 icalcomponent_get_first_component(before->get(), ICAL_VEVENT_COMPONENT);
             event != nullptr;
             event = icalcomponent_get_next_component(before->get(), ICAL_VEVENT_COMPONENT)) {
            earlier.emplace(uid_of(event), event);
        }
    }

    Component calendar = ical::new_calendar();
    SubscriptionCalendar result;
    std::set<std::string> written;
    const auto uids = ical::unique_uids(fetch.source, fetch.rows);
    for (std::size_t i = 0; i < fetch.rows.size(); ++i) {
        const EventRow& row = fetch.rows[i];
        // The UID test comes first: a row without a date has no UID, and the next test
        // dereferences the date.
        if (!uids[i] || *row._date < oldest || !alerts_for(rules, fetch.source, row)) {
            continue;
        }
        Component event = ical::release_event(fetch.source, row, *uids[i], now, lead);
        // The event is built with now and takes the old DTSTAMP back when nothing else differs. A
        // changed alarm lead, for example, alters the VALARM text, so that event keeps now.
        if (const auto found = earlier.find(*uids[i]);
            found != earlier.end() && content_of(found->second) == content_of(event.get())) {
            icalcomponent_set_dtstamp(event.get(), icalcomponent_get_dtstamp(found->second));
        }
        icalcomponent_add_component(calendar.get(), event.release());
        written.insert(*uids[i]);
        ++result.events;
    }

    const Coverage coverage = coverage_of(fetch);
    if (before) {
        for (icalcomponent* event =
                 icalcomponent_get_first_component(before->get(), ICAL_VEVENT_COMPONENT);
             event != nullptr;
             event = icalcomponent_get_next_component(before->get(), ICAL_VEVENT_COMPONENT)) {
            const std::string source = ical::x_property(event, ical::SOURCE_PROPERTY);
            const std::optional<CalendarDate> day =
                parse_date(ical::x_property(event, ical::DATE_PROPERTY));
            // The day is checked first because later tests dereference it; an event with a missing
            // or unreadable date property is dropped. The alert rules run again, so an event that
            // no longer alerts leaves the file even when the fetch says nothing about it.
            if (!day || *day < oldest || written.contains(uid_of(event)) ||
                coverage.covers(source, *day) || !alerts_for(rules, source, indicator_of(event))) {
                continue;
            }
            // A clone is added because the original still belongs to before, whose events are
            // being walked. The alarm is set anew, as the lead may differ from the one at the last
            // write; the DTSTAMP stays.
            Component kept(icalcomponent_new_clone(event));
            ical::set_alarm(kept.get(), lead);
            icalcomponent_add_component(calendar.get(), kept.release());
            // Recorded so that a second old event with the same UID is skipped.
            written.insert(uid_of(event));
            ++result.events;
        }
    }
    result.text = ical::text_of(calendar.get());
    return result;
}

SubscriptionWrite write_subscription_file(const std::filesystem::path& file,
                                          const SubscriptionFetch& fetch,
                                          const AlertSettings& rules, std::chrono::sys_seconds now,
                                          CalendarDate today) {
    std::optional<std::string> previous;
    try {
        previous = read_bounded_file(file, SUBSCRIPTION_FILE_LIMIT);
    } catch (const BoundedReadError& error) {
        return {.failure = std::string(error.what())};
    }
    // Checked before anything is built, so a calendar with another PRODID is not overwritten.
    // Blank text passes, as it holds no events to lose.
    if (previous && !blank(*previous)) {
        const std::optional<Component> calendar = ical::parse_calendar(*previous);
        if (!calendar || !written_by_us(calendar->get())) {
            return {.failure = file.string() +
                               " is not a calendar file Tidewell wrote; it is left as it is"};
        }
    }
    const SubscriptionCalendar calendar = subscription_ics(previous, fetch, rules, now, today);
    try {
        // Readable by the user's calendar app, which may run under a sandbox of its own.
        replace_file(file, calendar.text,
                     {.creation_mode = 0600, .final_mode = 0644, .create_missing_folders = true});
    } catch (const FileIoError& error) {
        return {.failure = std::string(error.what())};
    }
    return {.events = calendar.events, .failure = std::nullopt};
}

} // namespace tidewell
