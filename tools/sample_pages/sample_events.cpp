/*
 * Generates the events of a span of days with invented but repeatable figures. `sample_events`
 * asks the release catalogue what falls on each day, and `make_event` fills in the texts from
 * numbers hashed out of the release's index, the day and a purpose. No state is kept between
 * calls, so overlapping spans agree on their common days. Each event points at its release, so
 * one-off releases must outlive the events made from them.
 */
#include "sample_pages/sample_events.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tidewell::sample {

namespace {

using namespace std::chrono;

// A fixed mixing function (splitmix64), so the same release on the same day always gets the
// same figures on every machine and in every run.
std::uint64_t mix(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// A number in [-1, 1] drawn for one release, day and purpose.
double draw(std::size_t release_index, year_month_day day, std::uint64_t purpose) {
    const auto day_number = static_cast<std::uint64_t>(sys_days{day}.time_since_epoch().count());
    // Index and purpose are mixed before the day is folded in, so neighbouring days and purposes
    // give unrelated numbers. Moving a release within the catalogue changes its index and with it
    // its figures.
    const std::uint64_t bits = mix(mix(release_index * 1000003ULL + purpose) ^ day_number);
    // The top 53 bits fit a double exactly and give a fraction from 0 up to but not including 1,
    // which is then stretched to start at -1.
    return static_cast<double>(bits >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
}

double round_to(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // never "-0.0"
}

double figure(std::size_t release_index, year_month_day day, std::uint64_t purpose,
              const Figures& figures, double spread_share = 1.0) {
    return round_to(figures.centre +
                        figures.spread * spread_share * draw(release_index, day, purpose),
                    figures.decimals);
}

// These values enter the hash, so they must stay distinct, and renumbering them changes the
// generated figures.
enum Purpose : std::uint64_t { actual_value = 1, forecast_value, previous_value, revision };

bool actual_is_out(const Release& release, year_month_day day, year_month_day today) {
    if (sys_days{day} != sys_days{today}) {
        return sys_days{day} < sys_days{today};
    }
    // On the day itself, all-day and tentative releases have no actual figure yet, whatever their
    // sort time.
    return release.time_kind == TimeKind::at_time && release.time_of_day < hours{12};
}

// The sort key of an event within its day.
minutes listing_time(const Release& release) {
    // Minus one minute places all-day events ahead of a release timed at midnight.
    return release.time_kind == TimeKind::all_day ? minutes{-1} : release.time_of_day;
}

SampleEvent make_event(std::size_t index, const Release& release, year_month_day day,
                       year_month_day today) {
    SampleEvent event{day, &release, {}, {}, {}, std::nullopt, Outcome::none};
    if (release.figures == nullptr) {
        return event;
    }
    const Figures& figures = *release.figures;
    const double previous = figure(index, day, previous_value, figures);
    event.previous = format_figure(previous, figures);
    // About one release in four revises its previous figure.
    if (draw(index, day, revision) > 0.5 && figures.spread > 0) {
        // The draw lies between 0.5 and 1 here, so the shift is at most 2.5% of the spread: about
        // 2K for a spread of 95K. With a spread of 18K it is under 0.5K and rounds away, which the
        // next test catches.
        const double first_published =
            round_to(previous - figures.spread * 0.1 * (draw(index, day, revision) - 0.75),
                     figures.decimals);
        if (first_published != previous) {
            event.revised_from = format_figure(first_published, figures);
        }
    }
    const double forecast = figure(index, day, forecast_value, figures, 0.6);
    if (figures.has_forecast) {
        event.forecast = format_figure(forecast, figures);
    }
    if (actual_is_out(release, day, today)) {
        const double actual = figure(index, day, actual_value, figures);
        event.actual = format_figure(actual, figures);
        // Both numbers went through the same rounding, so equal printed figures compare equal and
        // leave the outcome at none. Otherwise the larger number counts as better, whatever the
        // release measures.
        if (figures.has_forecast && actual != forecast) {
            event.outcome = actual > forecast ? Outcome::better : Outcome::worse;
        }
    }
    return event;
}

} // namespace

std::string format_figure(double value, const Figures& figures) {
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, figures.decimals);
    // `to_chars` writes no terminating zero, so the end pointer sets the length. The output does
    // not depend on the locale and keeps trailing zeros, as in "4.50".
    std::string text(buffer.data(), written.ptr);
    switch (figures.unit) {
    case Unit::percent:
        return text + "%";
    case Unit::thousands:
        return text + "K";
    case Unit::millions:
        return text + "M";
    case Unit::billions:
        return text + "B";
    case Unit::plain:
        break;
    }
    return text;
}

std::vector<SampleEvent> sample_events(DaySpan span, year_month_day today,
                                       std::span<const OneOffRelease> one_off) {
    std::vector<SampleEvent> events;
    const auto releases = sample_releases();
    for (sys_days day{span.first}; day <= sys_days{span.last}; day += days{1}) {
        const year_month_day date{day};
        const auto day_begin = events.size();
        for (std::size_t index = 0; index < releases.size(); ++index) {
            if (occurs_on(releases[index], date)) {
                events.push_back(make_event(index, releases[index], date, today));
            }
        }
        // Taken by reference because the event stores the release's address; a copy would be gone
        // after the loop step.
        for (const OneOffRelease& once : one_off) {
            if (once.day == date) {
                // One past the last catalogue index, shared by the one-off releases, keeps their
                // draws apart from those of the catalogue.
                events.push_back(make_event(releases.size(), once.release, date, today));
            }
        }
        // Sorting starts at the day's first event, leaving earlier days alone. Ties keep catalogue
        // order, with one-off releases last.
        std::stable_sort(events.begin() + static_cast<std::ptrdiff_t>(day_begin), events.end(),
                         [](const SampleEvent& left, const SampleEvent& right) {
                             return listing_time(*left.release) < listing_time(*right.release);
                         });
    }
    return events;
}

} // namespace tidewell::sample
