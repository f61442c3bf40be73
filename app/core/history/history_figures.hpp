#pragma once

#include "app/core/history/history_archive.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace tidewell::history {

// What the releases of one indicator add up to. Only releases whose actual and consensus are
// both numbers count towards beats, misses, matches and the surprise figures.
struct ReleaseFigures {
    std::size_t beats = 0;   // the actual above the consensus
    std::size_t misses = 0;  // the actual below it
    std::size_t matches = 0; // the actual equal to it
    // Actual minus consensus: the mean and the (population) standard deviation.
    std::optional<double> mean_surprise;
    std::optional<double> surprise_deviation;
    // The newest release with an actual, and the nearest one after `now` still without one.
    std::optional<ArchivedRelease> last_release;
    std::optional<ArchivedRelease> next_release;

    std::size_t compared() const { return beats + misses + matches; }
};

// The figures of `releases`, given newest first (as Archive::releases reads them with
// ReleaseOrder::newest_first). A release is after `now` by its instant; one whose zone is
// unknown only when its date is later than the UTC date of `now`.
ReleaseFigures release_figures(const std::vector<ArchivedRelease>& releases,
                               std::chrono::sys_seconds now);

} // namespace tidewell::history
