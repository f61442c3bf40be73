#pragma once

#include "app/core/zones/clock_format.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/zones/show_times_in.hpp"

#include <string>
#include <vector>

namespace tidewell::history {

// How the window shows times: the zone ("Show times in") and the clock form ("Clock times").
struct TimesShown {
    ShowTimesIn zone;
    ClockFormat clock = ClockFormat::published;
};

// The release's row with its Date and Time written in the chosen zone, as the table has it.
EventRow row_shown(const ArchivedRelease& release, const TimesShown& shown);

// The Date and Time of a row as the table writes them: "Tue 2026-03-10" and the clock time in
// the chosen form; a row without a time keeps its stand-in.
std::string shown_date(const EventRow& row);
std::string shown_time(const EventRow& row, ClockFormat clock);

// When a release is, as the table shows it, with the zone named when known:
// "Tue 2026-03-10 22:30 Asia/Tokyo".
std::string shown_when(const ArchivedRelease& release, const TimesShown& shown);

// The unit the releases' values are published in: a magnitude letter or "%" after the number,
// and the most decimals any of them shows.
struct ReleaseUnit {
    std::string suffix; // "K", "M", "B", "T", "%" or empty
    double scale = 1.0; // what one of the unit is worth in the stored numbers
    int decimals = 0;
};

ReleaseUnit release_unit(const std::vector<ArchivedRelease>& releases);

// A number in the unit, rounded to its decimals: "10K", "+10K", "-0.3%", "1.25M".
std::string unit_text(double value, const ReleaseUnit& unit, bool with_sign = false);

} // namespace tidewell::history
