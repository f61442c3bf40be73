#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/history/release_surprise.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::history {

// How many releases a history pane reads at first, and how many more each time it is asked.
inline constexpr std::size_t SLICE_RELEASES = 500;

// The newest releases of the indicator of one row.
struct IndicatorSlice {
    std::optional<Indicator> indicator;    // none when the archive does not know it (or is none)
    std::vector<ArchivedRelease> releases; // newest first
    bool older = false;                    // the archive holds older releases than these
    SurpriseSums surprises;                // over all of the indicator's releases, not only these
};

// Reads the newest `count` releases of the indicator that a row fetched from `source` belongs
// to, through its own connection opened for reading (Archive::open_for_reading), so it may run
// on any thread. Throws ArchiveError.
IndicatorSlice read_indicator_slice(const std::filesystem::path& file, std::string_view source,
                                    const EventRow& row, std::size_t count);

} // namespace tidewell::history
