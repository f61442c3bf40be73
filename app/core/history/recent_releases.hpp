#pragma once

#include "app/core/history/history_shown.hpp"
#include "app/core/rows/event_row.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The last few releases of a row's indicator, as the row's tooltip lists them.
namespace tidewell::history {

// How many releases the tooltip lists.
inline constexpr std::size_t RECENT_RELEASES = 5;

struct RecentRelease {
    std::string key;  // the release within its indicator (release_key)
    std::string line; // recent_release_line
};

// The newest RECENT_RELEASES + 1 releases of the indicator of `row`, fetched from `source`,
// newest first: one more than listed, so that a row's own release can be left out. Read through
// a connection of their own (read_indicator_slice), so this may run on any thread. None when
// there is no archive or it does not know the indicator. Throws ArchiveError.
std::vector<RecentRelease> read_recent_releases(const std::filesystem::path& file,
                                                std::string_view source, const EventRow& row,
                                                const TimesShown& times);

// "Fri 2026-02-06: actual 150K, consensus 200K, previous 240K → 250K": the date as the table
// shows it, the values that are known, and the previous only when it was revised since first
// seen, first → latest.
std::string recent_release_line(const ArchivedRelease& release, const TimesShown& times);

// The lines of the newest RECENT_RELEASES of `releases` other than the row's own release: the
// row shows its own values already.
std::vector<std::string> lines_for_row(const std::vector<RecentRelease>& releases,
                                       const EventRow& row);

} // namespace tidewell::history
