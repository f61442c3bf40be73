#pragma once

#include "app/core/history/history_archive.hpp"
#include "app/core/history/sqlite_db.hpp"
#include "app/core/rows/event_row.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How far a release's actual missed its consensus, against how far its indicator usually
// misses: (actual - consensus) over the standard deviation of actual - consensus across the
// indicator's other archived releases that have both as numbers.
namespace tidewell::history {

// Fewer archived releases with an actual and a consensus give no figure.
inline constexpr std::int64_t SURPRISE_MIN_RELEASES = 8;

// Actual minus consensus over a set of releases: their count, sum and sum of squares.
struct SurpriseSums {
    std::int64_t releases = 0;
    double total = 0;
    double squares = 0;
};

// `surprise` in standard deviations (population) of `history`; nothing when `history` has
// fewer than SURPRISE_MIN_RELEASES releases or no spread.
std::optional<double> surprise_in_deviations(double surprise, const SurpriseSums& history);

// An archived release's surprise in standard deviations against its indicator's other releases:
// `indicator` holds the sums over all of the indicator's releases, this one among them when it
// has an actual and a consensus number. Nothing for a release without both, or with fewer than
// SURPRISE_MIN_RELEASES others.
std::optional<double> release_surprise(const SurpriseSums& indicator,
                                       const ArchivedRelease& release);

// "+2.4σ", "-0.7σ", "0.0σ": one decimal, the sign always written but for zero.
std::string surprise_text(double deviations);

// Each row's surprise in standard deviations against its indicator's archived releases of
// `source` (a label or key), the row's own release left out; nothing for a row without a
// numeric actual and consensus or whose indicator has too short a history. Reads the
// per-indicator sums once per indicator and the row's own release once per row.
std::vector<std::optional<double>> row_surprises(sqlite_db::Connection& db, std::string_view source,
                                                 const std::vector<EventRow>& rows);

} // namespace tidewell::history
