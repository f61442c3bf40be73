#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// What a fetch asked for: the sidebar's source and time-frame labels, and the typed dates of a
// "Specific dates" fetch.
struct FetchedView {
    std::string source;
    std::string timeframe;
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;

    friend bool operator==(const FetchedView&, const FetchedView&) = default;
};

// The rows of the last successful fetch, with what was asked and when.
struct CachedFetch {
    FetchedView view;
    std::chrono::sys_seconds fetched_at{};
    std::vector<EventRow> rows;

    friend bool operator==(const CachedFetch&, const CachedFetch&) = default;
};

// The cache text is damaged, of another format or version, or holds values of the wrong kind.
class FetchCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int FETCH_CACHE_VERSION = 1;

// The cache as JSON text. Text that is not valid UTF-8 is written with replacement characters.
std::string encode_fetch_cache(const CachedFetch& cache);

// Reads text written by encode_fetch_cache; throws FetchCacheError for anything else.
CachedFetch decode_fetch_cache(std::string_view text);

// Whether cached rows answer the view the window opens with: same source, time frame and dates;
// a relative time frame ("Today", "This week", "This month") only on the day it was fetched.
bool cache_matches_view(const CachedFetch& cache, const FetchedView& view, CalendarDate fetched_on,
                        CalendarDate today);

// "10:42": hours and minutes of a wall-clock moment.
std::string clock_text(std::chrono::local_seconds moment);

// "less than a minute ago", "1 minute ago", "3 hours ago", "2 days ago" (whole units, down).
std::string age_text(std::chrono::seconds age);

// "Showing events fetched at 10:42 (3 hours ago). Press F5 to refresh."; a fetch of an earlier
// day reads "fetched on 2026-03-09 at 10:42".
std::string cached_fetch_status(std::chrono::local_seconds fetched, std::chrono::local_seconds now);

} // namespace tidewell
