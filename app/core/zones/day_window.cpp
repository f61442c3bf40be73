/*
 * Works out which days a time frame covers and converts between calendar days and UTC instants,
 * either in a named zone or across the whole range of offsets. Day windows include their last day
 * while instant windows exclude their end, so each conversion adds a day or takes off a second at
 * that edge. Filtering rows builds on the same conversion and falls back to plain dates where no
 * instant is known.
 */
#include "app/core/zones/day_window.hpp"

#include "app/core/zones/release_moment.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/clock.hpp"

namespace tidewell {
namespace {

using namespace std::chrono;

// The widest offsets from UTC that zones have.
constexpr hours EARLIEST_OFFSET{-12};
constexpr hours LATEST_OFFSET{14};

CalendarDate day_of(sys_seconds instant) {
    return CalendarDate{floor<days>(instant)};
}

} // namespace

DayWindow timeframe_days(Timeframe timeframe, CalendarDate today, CalendarDate start,
                         CalendarDate end) {
    switch (timeframe) {
    case Timeframe::today:
        return {today, today};
    case Timeframe::week: {
        // The encoding counts from Sunday as 0, so a Wednesday goes back three days and a Sunday
        // stays put.
        const sys_days sunday = sys_days{today} - days{weekday{sys_days{today}}.c_encoding()};
        return {CalendarDate{sunday}, CalendarDate{sunday + days{6}}};
    }
    case Timeframe::month:
        return {today.year() / today.month() / 1,
                CalendarDate{today.year() / today.month() / last}};
    case Timeframe::specific:
        break;
    }
    return {start, end};
}

std::optional<CalendarDate> today_in_zone(std::string_view zone) {
    const auto now = utc_to_zone(base::clock::utc_now(), zone);
    if (!now) {
        return std::nullopt;
    }
    return CalendarDate{floor<days>(*now)};
}

std::optional<InstantWindow> instants_of(DayWindow days_, std::string_view zone) {
    const auto begin = zone_to_utc(local_days{days_.first}, zone);
    // The closing midnight is converted on its own instead of adding 24 hours to the start, so a
    // day of 23 or 25 hours at a clock change keeps its true length.
    const auto end = zone_to_utc(local_days{days_.last} + days{1}, zone);
    if (!begin || !end) {
        return std::nullopt;
    }
    return InstantWindow{*begin, *end};
}

std::optional<DayWindow> days_of(InstantWindow instants, std::string_view zone) {
    if (instants.end <= instants.begin) {
        return std::nullopt;
    }
    const auto first = utc_to_zone(instants.begin, zone);
    // The end is not part of the window: one that stops at midnight must not bring in the day that
    // starts there.
    const auto last = utc_to_zone(instants.end - seconds{1}, zone);
    if (!first || !last) {
        return std::nullopt;
    }
    return DayWindow{CalendarDate{floor<days>(*first)}, CalendarDate{floor<days>(*last)}};
}

DayWindow days_in_any_zone(InstantWindow instants) {
    // For the 5th from midnight to midnight UTC this gives the 4th (12:00 at UTC-12) to the 6th
    // (13:59:59 at UTC+14).
    return {day_of(instants.begin + EARLIEST_OFFSET),
            day_of(instants.end - seconds{1} + LATEST_OFFSET)};
}

InstantWindow instants_in_any_zone(DayWindow days_) {
    // UTC is local time minus the offset, so the largest offset gives the earliest start. A single
    // day spans from 10:00 UTC the day before to 12:00 UTC the day after.
    return {sys_days{days_.first} - LATEST_OFFSET,
            sys_days{days_.last} + days{1} - EARLIEST_OFFSET};
}

std::vector<EventRow> rows_within(std::vector<EventRow> rows, DayWindow days_,
                                  std::string_view zone) {
    const std::optional<InstantWindow> instants = instants_of(days_, zone);
    std::erase_if(rows, [&](const EventRow& row) {
        if (instants) {
            // The moment overrules the row's own date, which may be written in another zone and
            // lie a day off.
            if (const auto release = row_timing(row).release) {
                return !instants->contains(*release);
            }
        }
        // A row with neither a moment nor a date is dropped.
        return !row._date || !days_.contains(*row._date);
    });
    return rows;
}

} // namespace tidewell
