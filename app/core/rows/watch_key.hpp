#pragma once

#include "app/core/rows/event_row.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The indicators a user watches for alerts, as the preferences file keeps them. A key is
// readable and can be written by hand: "<source>|id|<calendar id>" where the calendar names the
// indicator by its own id, else "<source>|<currency>|<event name>" ("Forex Factory|USD|Non-Farm
// Employment Change").
namespace tidewell {

// The longest key kept, in characters, and the most keys kept: a preferences file holding more
// is not one this program wrote.
inline constexpr std::size_t WATCH_KEY_LIMIT = 400;
inline constexpr std::size_t WATCHED_LIMIT = 5000;

// Whether `key` can be kept and read back: not blank and at most WATCH_KEY_LIMIT characters.
bool watch_key_fits(std::string_view key);

// The source a row of a fetch of `source` is watched in: the first of the row's own sources
// when it names them (rows of both calendars merged), else `source` (its menu label).
std::string row_source_label(std::string_view source, const EventRow& row);

// The key a watch of `row`'s indicator is kept under: by the calendar's id when the row has
// one, else by currency and name.
std::string watch_key(std::string_view source, const EventRow& row);

// Whether `row` of `source` is watched: a key of its indicator, by id or by currency and name, is
// among `watched`. Source and currency compare without regard to letter case, every part
// trimmed.
bool is_watched(const std::vector<std::string>& watched, std::string_view source,
                const EventRow& row);

// `watched` with the key of `row`'s indicator added, or with every key of that indicator removed
// when it was watched.
std::vector<std::string> toggle_watch(std::vector<std::string> watched, std::string_view source,
                                      const EventRow& row);

} // namespace tidewell
