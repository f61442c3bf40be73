/*
 * Works out when the next automatic fetch is due. Both next_refresh overloads hand over to
 * plan_refresh and differ only in where a row's release moment comes from: computed from the row,
 * or taken from timings worked out beforehand.
 */
#include "app/core/refresh_plan.hpp"

#include "app/core/release_moment.hpp"

#include <algorithm>

namespace tidewell {
namespace {

using std::chrono::minutes;
using std::chrono::sys_seconds;

// The release is read a minute after its moment, when the page has the actual value.
constexpr minutes RELEASE_DELAY{1};
// The least time between the last fetch and one planned for a release.
constexpr minutes FETCH_SPACING{1};

// `moment_of(i)`: the release moment of rows[i].
template <typename MomentOf>
std::optional<sys_seconds> plan_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
                                        MomentOf moment_of, std::optional<sys_seconds> last_fetch,
                                        sys_seconds since) {
    switch (mode) {
    case RefreshMode::off:
        return std::nullopt;
    // The interval modes count from `since` alone; rows and the last fetch play no part.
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
        // A row that already shows its actual value has nothing left to wait for.
        if (!rows[i].actual.empty()) {
            continue;
        }
        const std::optional<sys_seconds> moment = moment_of(i);
        if (!moment) {
            continue;
        }
        const sys_seconds due = *moment + RELEASE_DELAY;
        // A release at 12:30 is due at 12:31; a last fetch at 12:31 or later covers it, one at
        // 12:30:30 does not.
        if (last_fetch && due <= *last_fetch) {
            continue; // a fetch already came after this release
        }
        if (!earliest || due < *earliest) {
            earliest = due;
        }
    }
    if (earliest && last_fetch) {
        // With that fetch at 12:30:30, the due time 12:31 moves to 12:31:30.
        earliest = std::max(*earliest, *last_fetch + FETCH_SPACING);
    }
    return earliest;
}

} // namespace

std::optional<RefreshMode> refresh_mode_for(std::string_view label) {
    for (std::size_t i = 0; i < REFRESH_CHOICES.size(); ++i) {
        if (REFRESH_CHOICES[i] == label) {
            // The position becomes the mode, so REFRESH_CHOICES must stay in the order of the
            // RefreshMode values.
            return static_cast<RefreshMode>(i);
        }
    }
    return std::nullopt;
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
