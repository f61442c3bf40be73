/*
 * Builds iCalendar text from releases. events_ics gets the UIDs for the whole list first, one slot
 * per row, then adds an event for each row that has one and turns the finished calendar into text.
 * release_uid and release_description give the identity and the readable details of a single
 * release.
 */
#include "app/core/calendar/calendar_ics.hpp"

#include "app/core/rows/calendar_date.hpp"
#include "app/core/calendar/ical_component.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/core/rows/watch_key.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tidewell {
namespace {

// "forex-factory"
std::string slug(std::string_view label) {
    std::string text = base::text::ascii_lower(base::text::trim_view(label));
    std::ranges::replace(text, ' ', '-');
    return text;
}

// FNV-1a: the same digits on every machine and in every run.
std::string stable_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the digits between machines. The multiplication wraps at 64 bits, as the
        // hash intends.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Sixteen hex digits, zero-padded, and the terminating null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// A short id of letters, digits, dots, underscores and hyphens goes into the UID as it is.
bool plain_id(std::string_view id) {
    return !id.empty() && id.size() <= 40 && std::ranges::all_of(id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string compact_date(CalendarDate date) {
    std::string text = iso_text(date);
    std::erase(text, '-');
    return text;
}

std::string_view value_as_published(const std::string& published, const std::string& shown) {
    return published.empty() ? std::string_view(shown) : std::string_view(published);
}

} // namespace

std::optional<std::string> release_uid(std::string_view source, const EventRow& row) {
    if (!row._date) {
        return std::nullopt;
    }
    const std::string label = row_source_label(source, row);
    const std::string id = base::text::trim(row.indicator_id);
    // The id is trimmed before the test, so " 73 " gives "id73". An empty id, one over 40
    // characters or one with a slash gives the hash of the watch key instead.
    const std::string indicator = plain_id(id) ? "id" + id : stable_hash(watch_key(source, row));
    // Calendar apps recognise an event by its UID, so changing any part of this would make a later
    // export add second copies of releases already imported.
    return slug(label) + "-" + indicator + "-" + compact_date(*row._date) + "@tidewell";
}

std::string release_description(std::string_view source, const EventRow& row) {
    std::string text;
    // Skips blank values and puts the line break before each line but the first, so the text has
    // no empty lines and no break at its end.
    const auto line = [&text](std::string_view name, std::string_view value) {
        const std::string_view trimmed = base::text::trim_view(value);
        if (trimmed.empty()) {
            return;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text.append(name).append(": ").append(trimmed);
    };
    line("Impact", label_of(row.impact));
    line("Consensus", value_as_published(row.published_consensus, row.consensus));
    line("Previous", value_as_published(row.published_previous, row.previous));
    line("Actual", value_as_published(row.published_actual, row.actual));
    if (row_clock_time(row) && !release_moment(row)) {
        line("Time", base::text::trim(row.time) + " as published (time zone not stated)");
    }
    // Only a `single` row takes its calendar from the `source` argument; the others name it
    // through row.sources.
    switch (row.sources) {
    case RowSources::single:
        line("Source", source_label(source));
        break;
    case RowSources::site:
    case RowSources::widget:
        line("Source", label_of(row.sources));
        break;
    case RowSources::both:
        line("Sources", label_of(row.sources));
        break;
    }
    return text;
}

IcsCalendar events_ics(std::string_view source, const std::vector<EventRow>& rows,
                       std::chrono::sys_seconds stamp) {
    ical::Component calendar = ical::new_calendar();
    const auto uids = ical::unique_uids(source, rows);
    IcsCalendar result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // `uids` runs parallel to `rows`, so a row without a UID is skipped by its index and is
        // not counted in `events`.
        if (!uids[i]) {
            continue;
        }
        // release() gives the event up to the calendar, which frees its parts along with itself;
        // an owner kept here would free the event twice.
        icalcomponent_add_component(
            calendar.get(),
            ical::release_event(source, rows[i], *uids[i], stamp, std::nullopt).release());
        ++result.events;
    }
    result.text = ical::text_of(calendar.get());
    return result;
}

std::string ics_file_name(std::string_view source, std::chrono::year_month_day day) {
    // Built from the source and day alone, so two exports of one source on the same day are
    // offered the same name.
    return "tidewell-" + slug(source) + "-" + iso_text(day) + ".ics";
}

} // namespace tidewell
