#pragma once

#include "app/core/rows/choice_table.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tidewell {

// How the window fetches again on its own.
enum class RefreshMode { off, every_5_minutes, every_15_minutes, every_60_minutes, at_releases };

// The modes with the keys the preferences keep (they stay when a label changes) and the
// sidebar's entries, in menu order; the first is the default.
inline constexpr std::array<Choice<RefreshMode>, 5> REFRESH_MODE_CHOICES = {{
    {RefreshMode::off, "off", "Off"},
    {RefreshMode::every_5_minutes, "every_5_minutes", "Every 5 minutes"},
    {RefreshMode::every_15_minutes, "every_15_minutes", "Every 15 minutes"},
    {RefreshMode::every_60_minutes, "every_60_minutes", "Every 60 minutes"},
    {RefreshMode::at_releases, "at_releases", "At releases"},
}};

// The sidebar's entries alone, in menu order.
inline constexpr std::array<std::string_view, REFRESH_MODE_CHOICES.size()> REFRESH_CHOICES = [] {
    std::array<std::string_view, REFRESH_MODE_CHOICES.size()> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = REFRESH_MODE_CHOICES[i].label;
    }
    return labels;
}();
// The preferences' keys alone, in the same order.
inline constexpr std::array<std::string_view, REFRESH_MODE_CHOICES.size()> REFRESH_KEYS = [] {
    std::array<std::string_view, REFRESH_MODE_CHOICES.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = REFRESH_MODE_CHOICES[i].key;
    }
    return keys;
}();

// The mode of a sidebar entry, exactly; nothing for any other text.
std::optional<RefreshMode> refresh_mode_for(std::string_view label);
// The mode a key names; nothing for any other text.
std::optional<RefreshMode> refresh_mode_keyed(std::string_view key);
std::string_view label_of(RefreshMode mode);
std::string_view key_of(RefreshMode mode);

// The moment the next automatic fetch is due, or nothing when none is planned.
//  - every N minutes: N minutes after `since`, the later of the last fetch's start and the
//    moment the mode was chosen;
//  - at releases: a minute after the release moment of each row without an actual value, and
//    while such a row that expects a figure (it has a consensus or a previous value) still
//    lacks it, again 1, 2, 5, 10 and 15 minutes apart, then every 30 minutes until 4 hours
//    after its release; the earliest of these readings after `last_fetch` (rows whose moment
//    is unknown are left out), and never sooner than a minute after the last fetch started.
std::optional<std::chrono::sys_seconds>
next_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
             std::optional<std::chrono::sys_seconds> last_fetch, std::chrono::sys_seconds since);
// The same with the rows' timings read already (row_timing, one per row).
std::optional<std::chrono::sys_seconds>
next_refresh(RefreshMode mode, const std::vector<EventRow>& rows,
             std::span<const RowTiming> timings, std::optional<std::chrono::sys_seconds> last_fetch,
             std::chrono::sys_seconds since);

} // namespace tidewell
