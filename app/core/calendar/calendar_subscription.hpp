#pragma once

#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calendar file that a calendar app subscribes to: the releases the user is alerted for,
// rewritten after every fetch, so the app sees new releases and arriving actuals.
namespace tidewell {

inline constexpr std::string_view SUBSCRIPTION_FILE_NAME = "tidewell.ics";
// Events dated further back than this are dropped from the file.
inline constexpr std::chrono::days SUBSCRIPTION_KEEPS_PAST{7};
// A file larger than this is not one Tidewell wrote.
inline constexpr std::size_t SUBSCRIPTION_FILE_LIMIT = 16 * 1024 * 1024;

// What a fetch brought: its source (a menu label) and its rows as published.
struct SubscriptionFetch {
    std::string_view source;
    const std::vector<EventRow>& rows;
};

struct SubscriptionCalendar {
    std::string text;
    std::size_t events = 0;
};

// The file's new text. It holds the fetch's rows that alert under `rules` (watched, or High
// impact under the High rule), each with a VALARM at the rules' lead when it has a release
// moment, and the events of `previous` (the file's text before) that still alert, that the fetch
// did not cover (another source, or dates outside the fetch's first to last row) and whose UID
// it did not bring. Events dated more than SUBSCRIPTION_KEEPS_PAST before `today` are left out.
// An event that is the same as before keeps its DTSTAMP; a new or changed one gets `now`.
SubscriptionCalendar subscription_ics(std::optional<std::string_view> previous,
                                      const SubscriptionFetch& fetch, const AlertSettings& rules,
                                      std::chrono::sys_seconds now, CalendarDate today);

struct SubscriptionWrite {
    std::size_t events = 0;             // in the file written
    std::optional<std::string> failure; // why nothing was written
};

// Rewrites `file` (missing folders are made) with the atomic save. A failure says why: the old
// file could not be read, is not a calendar Tidewell wrote (it is left as it is), or the save
// failed (the old file stays).
SubscriptionWrite write_subscription_file(const std::filesystem::path& file,
                                          const SubscriptionFetch& fetch,
                                          const AlertSettings& rules, std::chrono::sys_seconds now,
                                          CalendarDate today);

} // namespace tidewell
