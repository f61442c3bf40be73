#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tidewell {

struct NextRelease {
    std::size_t index = 0; // into the rows given
    std::chrono::sys_seconds moment{};
};

// The row released next after `now`: the earliest release moment still ahead (the first such
// row in list order on a tie). Rows without a known moment never count.
std::optional<NextRelease> next_release(const std::vector<EventRow>& rows,
                                        std::chrono::sys_seconds now);
// The same among the rows at `candidates` only (indices into `rows`, in any order); on a tie
// the row earliest in `rows` wins.
std::optional<NextRelease> next_release(const std::vector<EventRow>& rows,
                                        std::span<const std::uint32_t> candidates,
                                        std::chrono::sys_seconds now);
// The same by the rows' timings read already (row_timing, one per row).
std::optional<NextRelease> next_release(std::span<const RowTiming> timings,
                                        std::span<const std::uint32_t> candidates,
                                        std::chrono::sys_seconds now);

// "1 h 12 min", "45 min", "2 d 3 h": whole minutes, rounded up, so a release under a minute
// away reads "1 min".
std::string time_until_text(std::chrono::seconds ahead);

// Closer than this the footer counts down in seconds.
inline constexpr std::chrono::seconds COUNTDOWN_IN_SECONDS = std::chrono::minutes{10};

// "4:35": minutes and seconds, for a release less than COUNTDOWN_IN_SECONDS away.
std::string countdown_text(std::chrono::seconds ahead);

// "Next: USD Non-Farm Employment Change in 1 h 12 min", and "... in 4:35" in its last ten
// minutes.
std::string next_release_text(const EventRow& row, std::chrono::seconds ahead);

} // namespace tidewell
