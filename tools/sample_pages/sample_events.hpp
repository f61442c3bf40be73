#pragma once

#include "sample_pages/sample_releases.hpp"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tidewell::sample {

// A span of calendar days, both ends included.
struct DaySpan {
    std::chrono::year_month_day first;
    std::chrono::year_month_day last;

    friend bool operator==(const DaySpan&, const DaySpan&) = default;
};

// How an actual figure compares with the forecast, as the calendar site colours it.
enum class Outcome { none, better, worse };

// One occurrence of a release on a day, with its figures written out. Figures that are not
// known (no forecast, a release still to come) are empty texts.
struct SampleEvent {
    std::chrono::year_month_day day;
    const Release* release;
    std::string actual;
    std::string forecast;
    std::string previous;
    // The previous figure as first published, when it has been revised since.
    std::optional<std::string> revised_from;
    Outcome outcome = Outcome::none;
};

// A release that happens once, on `day` at its time of day: one the sample calendar does not
// hold, added to the pages for a moment chosen while they are served.
struct OneOffRelease {
    std::chrono::year_month_day day;
    Release release;
};

// Every event of the span, day by day and within a day in the order the calendars list them
// (all-day events first, then by time). Figures are a function of the release and the day
// only; the actual figure is shown for days before `today`, and on `today` for releases
// before noon.
// The one-off releases of the span's days come among them, in their time order.
std::vector<SampleEvent> sample_events(DaySpan span, std::chrono::year_month_day today,
                                       std::span<const OneOffRelease> one_off = {});

// A figure written as the calendars write it: 0.3%, -1.2%, 215K, 1.3M, -78.2B, 52.3.
std::string format_figure(double value, const Figures& figures);

} // namespace tidewell::sample
