#pragma once

#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Releases as iCalendar events (RFC 5545) for the user's own calendar app, written with libical.
namespace tidewell {

inline constexpr std::string_view ICS_PRODUCT_ID = "-//Tidewell//Tidewell releases//EN";
inline constexpr std::string_view ICS_CALENDAR_NAME = "Tidewell releases";

// The UID of a row's release, the same in every fetch that lists it: the calendar's own id of
// the indicator where the row has one, else its currency and name, under the source that lists
// it (the calendar site for a row both calendars list), with the published date. No value for a
// row without a date, which no calendar can hold.
// "forex-factory-id73-20260306@tidewell", or with a hash of the currency and name (or of an id
// that is an address) in place of "id73".
std::optional<std::string> release_uid(std::string_view source, const EventRow& row);

// The text of an event's DESCRIPTION: impact, consensus, previous and actual as published (each
// left out when the row has none), the published time of a release whose zone is unknown, and
// the calendars that list it.
std::string release_description(std::string_view source, const EventRow& row);

struct IcsCalendar {
    std::string text;
    std::size_t events = 0; // rows written; rows without a date are left out
};

// One VCALENDAR with a VEVENT per dated row, in the rows' order: SUMMARY "USD Non-Farm
// Employment Change", DTSTART in UTC for a release with a clock time and a known zone, else the
// published date as a DATE, CATEGORIES the impact level, DTSTAMP `stamp`. A second row with a
// UID already written gets "-2" (then "-3") before the "@". Lines end in CRLF and are folded at
// 75 octets.
IcsCalendar events_ics(std::string_view source, const std::vector<EventRow>& rows,
                       std::chrono::sys_seconds stamp);

// The name an .ics export of `source`'s rows is offered under on `day`:
// "tidewell-fx-street-2026-03-10.ics".
std::string ics_file_name(std::string_view source, std::chrono::year_month_day day);

} // namespace tidewell
