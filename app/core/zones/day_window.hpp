#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/rows/fetch_choices.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

// The days a fetch covers, and the instants those days are in one zone or another: a day of
// Tokyo starts nine hours before the same day of London, so two calendars written in different
// zones list the same release under different days.
namespace tidewell {

// Calendar days from `first` to `last`, both included.
struct DayWindow {
    CalendarDate first;
    CalendarDate last;

    bool contains(CalendarDate day) const { return first <= day && day <= last; }

    friend bool operator==(const DayWindow&, const DayWindow&) = default;
};

// The instants from `begin` up to, not including, `end`.
struct InstantWindow {
    std::chrono::sys_seconds begin;
    std::chrono::sys_seconds end;

    bool contains(std::chrono::sys_seconds instant) const {
        return begin <= instant && instant < end;
    }

    friend bool operator==(const InstantWindow&, const InstantWindow&) = default;
};

// The window of a time frame on `today`: today alone, the Sunday-to-Saturday week holding it,
// its calendar month, or `start` to `end` for specific dates.
DayWindow timeframe_days(Timeframe timeframe, CalendarDate today, CalendarDate start,
                         CalendarDate end);

// Today in `zone` at the clock's current instant (base/clock.hpp); no value for an unknown zone.
std::optional<CalendarDate> today_in_zone(std::string_view zone);

// The instants of the days in `zone`, from the first one's midnight to the midnight after the
// last; no value for an unknown zone.
std::optional<InstantWindow> instants_of(DayWindow days, std::string_view zone);

// The days of `zone` the instants fall on; no value for an unknown zone or an empty window.
std::optional<DayWindow> days_of(InstantWindow instants, std::string_view zone);

// The days the instants can fall on in any zone a calendar may be written in, from UTC-12:00 to
// UTC+14:00: what a calendar whose zone is not known yet is asked for.
DayWindow days_in_any_zone(InstantWindow instants);

// The instants the days can mean in any of those zones: from the first day's midnight at
// UTC+14:00 to the midnight after the last day at UTC-12:00.
InstantWindow instants_in_any_zone(DayWindow days);

// The rows that belong to the days of `zone`: a row with a release moment when that moment
// falls in the days' instants; any other row (no clock time, or a zone that is not known) when
// its own date lies among the days. Rows keep their order. An unknown `zone` keeps rows by
// their date alone.
std::vector<EventRow> rows_within(std::vector<EventRow> rows, DayWindow days,
                                  std::string_view zone);

} // namespace tidewell
