#include "app/core/zones/refresh_plan.hpp"

#include "app/core/zones/release_moment.hpp"

#include <algorithm>
#include <array>

namespace tidewell {
namespace {

using std::chrono::minutes;
using std::chrono::sys_seconds;

// The release is read a minute after its moment, when the page usually has the actual value.
constexpr minutes RELEASE_DELAY{1};
constexpr minutes FETCH_SPACING{1};
// A figure late on the page is read again on a growing interval after that first reading: these
// gaps, then every LATE_GAP until LATE_HORIZON after the release.
constexpr std::array<minutes, 5> EARLY_GAPS = {minutes{1}, minutes{2}, minutes{5}, minutes{10},
                                               minutes{15}};
constexpr minutes LATE_GAP{30};
constexpr std::chrono::hours LATE_HORIZON{4};

// Only a row that expects a figure is read again: one without consensus and previous (a speech,
// a holiday) never gets an actual value.
bool expects_figure(const EventRow& row) {
    return !row.consensus.empty() || !row.previous.empty() || !row.published_consensus.empty() ||
           !row.published_previous.empty();
}

// The next reading of a release at `moment` still without its actual value after `last_fetch`:
// the first reading when no fetch followed the release yet, else the first retry after the last
// fetch; nothing once the retries are over.
std::optional<sys_seconds> next_reading(sys_seconds moment, bool retried,
                                        std::optional<sys_seconds> last_fetch) {
    sys_seconds reading = moment + RELEASE_DELAY;
    if (!last_fetch || *last_fetch < reading) {
        return reading;
    }
    if (!retried) {
        return std::nullopt;
    }
    for (const minutes gap : EARLY_GAPS) {
        reading += gap;
        if (reading > *last_fetch) {
            return reading;
        }
    }
    for (reading += LATE_GAP; reading <= moment + LATE_HORIZON; reading += LATE_GAP) {
        if (reading > *last_fetch) {
            return reading;
        }
    }
    return std::nullopt;
}

// `moment_of(i)`: the release moment of rows[i].
template <typename MomentOf>
std::optional<sys_seconds> plan_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
                                        MomentOf moment_of, std::optional<sys_seconds> last_fetch,
                                        sys_seconds since) {
    switch (mode) {
    case RefreshMode::off:
        return std::nullopt;
    case RefreshMode::every_5_minutes:
        return since + minutes{5};
    case RefreshMode::every_15_minutes:
        return since + minutes{15};
    case RefreshMode::every_60_minutes:
        return since + minutes{60};
    case RefreshMode::at_releases:
        break;
    }
    std::optional<sys_seconds> earliest;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].actual.empty()) {
            continue;
        }
        const std::optional<sys_seconds> moment = moment_of(i);
        if (!moment) {
            continue;
        }
        const std::optional<sys_seconds> due =
            next_reading(*moment, expects_figure(rows[i]), last_fetch);
        if (!due) {
            continue; // read after its release, and no more retries
        }
        if (!earliest || *due < *earliest) {
            earliest = *due;
        }
    }
    if (earliest && last_fetch) {
        earliest = std::max(*earliest, *last_fetch + FETCH_SPACING);
    }
    return earliest;
}

} // namespace

std::optional<RefreshMode> refresh_mode_for(std::string_view label) {
    return value_labelled<RefreshMode>(REFRESH_MODE_CHOICES, label);
}

std::optional<RefreshMode> refresh_mode_keyed(std::string_view key) {
    return value_keyed<RefreshMode>(REFRESH_MODE_CHOICES, key);
}

std::string_view label_of(RefreshMode mode) {
    return choice_of<RefreshMode>(REFRESH_MODE_CHOICES, mode).label;
}

std::string_view key_of(RefreshMode mode) {
    return choice_of<RefreshMode>(REFRESH_MODE_CHOICES, mode).key;
}

std::optional<sys_seconds> next_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
                                        std::optional<sys_seconds> last_fetch, sys_seconds since) {
    return plan_refresh(
        mode, rows, [&](std::size_t i) { return release_moment(rows[i]); }, last_fetch, since);
}

std::optional<sys_seconds> next_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
                                        std::span<const RowTiming> timings,
                                        std::optional<sys_seconds> last_fetch, sys_seconds since) {
    return plan_refresh(
        mode, rows, [&](std::size_t i) { return timings[i].release; }, last_fetch, since);
}

} // namespace tidewell
