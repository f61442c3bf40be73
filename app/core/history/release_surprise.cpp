/*
 * Measures how far an actual missed its consensus in units of the indicator's usual spread. The
 * spread comes from a stored count, sum and sum of squares, so one release can be taken out by
 * subtraction without rereading the others. Table rows and archived releases both have their own
 * release removed first, then go through the same division. The archive's methods wrap the
 * database work and rethrow its errors with the file's path.
 */
#include "app/core/history/release_surprise.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/core/history/history_indicators.hpp"
#include "app/core/history/history_releases.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "app/core/rows/shown_values.hpp"
#include "app/core/rows/value_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace tidewell::history {
namespace {

// Works from the shown texts, so a value that does not parse as a number gives no surprise.
std::optional<double> row_surprise(const EventRow& row) {
    const auto actual = value_number(shown_value(row, "Actual"));
    const auto consensus = value_number(shown_value(row, "Consensus"));
    if (!actual || !consensus) {
        return std::nullopt;
    }
    return *actual - *consensus;
}

} // namespace

// Variance is the mean square less the squared mean. Four misses of 1 and four of 3 give total 16
// and squares 40, so 5 - 2 * 2 = 1, and a surprise of 3 is 3 deviations. The mean is not taken
// from the surprise itself: the distance is from the consensus.
std::optional<double> surprise_in_deviations(double surprise, const SurpriseSums& history) {
    if (history.releases < SURPRISE_MIN_RELEASES) {
        return std::nullopt;
    }
    const double count = static_cast<double>(history.releases);
    const double mean = history.total / count;
    const double mean_square = history.squares / count;
    const double variance = mean_square - mean * mean;
    // The sums are kept by adding and taking away; what is left of equal misses is rounding.
    if (!(variance > mean_square * 1e-12) || !std::isfinite(variance)) {
        return std::nullopt;
    }
    return surprise / std::sqrt(variance);
}

std::optional<double> release_surprise(const SurpriseSums& indicator,
                                       const ArchivedRelease& release) {
    const auto surprise = release.surprise();
    if (!surprise) {
        return std::nullopt;
    }
    // The release must already be counted in the sums. An indicator with 8 releases leaves 7
    // others, which is too few for a figure.
    const SurpriseSums others{indicator.releases - 1, indicator.total - *surprise,
                              indicator.squares - *surprise * *surprise};
    return surprise_in_deviations(*surprise, others);
}

std::string surprise_text(double deviations) {
    // Rounding comes before the zero test, so -0.04 becomes a negative zero, equals 0 and is
    // written without a sign.
    const double rounded = std::round(deviations * 10) / 10;
    if (rounded == 0) {
        return "0.0σ";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", rounded);
    return std::string(text) + "σ";
}

std::vector<std::optional<double>> row_surprises(sqlite_db::Connection& db, std::string_view source,
                                                 const std::vector<EventRow>& rows) {
    std::vector<std::optional<double>> surprises(rows.size());
    SourceIndicators indicators(db, source_label(source));
    sqlite_db::Statement sums(db, "SELECT releases, total, squares FROM surprise_sums "
                                  "WHERE indicator = ?1");
    sqlite_db::Statement own(db, "SELECT actual_number - consensus_number FROM releases "
                                 "WHERE indicator = ?1 AND moment = ?2 "
                                 "AND actual_number IS NOT NULL AND consensus_number IS NOT NULL");
    // Sums are kept per indicator for this call. An indicator without a sums row is kept as zeros,
    // so it is not queried again.
    std::unordered_map<std::int64_t, SurpriseSums> by_indicator;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const EventRow& row = rows[at];
        const auto surprise = row_surprise(row);
        if (!surprise || !row._date) {
            continue;
        }
        const auto indicator = indicators.find(row);
        if (!indicator) {
            continue;
        }
        auto known = by_indicator.find(*indicator);
        if (known == by_indicator.end()) {
            SurpriseSums read;
            sums.reset();
            sums.bind(1, *indicator);
            if (sums.step()) {
                read = {sums.integer(0), sums.real(1), sums.real(2)};
            }
            known = by_indicator.emplace(*indicator, read).first;
        }
        // A copy, because the next row of the same indicator needs the full sums.
        SurpriseSums others = known->second;
        own.reset();
        own.bind(1, *indicator);
        own.bind(2, release_key(row));
        // The archived figure is subtracted rather than the row's, which may differ from it. A row
        // whose release is not archived with both numbers takes nothing away.
        if (own.step()) {
            const double archived = own.real(0);
            others.releases -= 1;
            others.total -= archived;
            others.squares -= archived * archived;
        }
        surprises[at] = surprise_in_deviations(*surprise, others);
    }
    return surprises;
}

std::vector<std::optional<double>> Archive::surprises(std::string_view source,
                                                      const std::vector<EventRow>& rows) {
    const bool merged = source_named(source) == Source::both;
    try {
        // Rows of the merged source are looked up under a single source's key.
        return row_surprises(db_, merged ? std::string_view("orrery") : source, rows);
    } catch (const sqlite_db::Error& error) {
        throw ArchiveError(file_.string() + ": " + error.what(), error.damaged_file());
    }
}

SurpriseSums Archive::surprise_sums(std::int64_t indicator) {
    try {
        sqlite_db::Statement sums(db_, "SELECT releases, total, squares FROM surprise_sums "
                                       "WHERE indicator = ?1");
        sums.bind(1, indicator);
        if (!sums.step()) {
            // Zero sums fall below the minimum count, so they lead to no figure.
            return {};
        }
        return {sums.integer(0), sums.real(1), sums.real(2)};
    } catch (const sqlite_db::Error& error) {
        throw ArchiveError(file_.string() + ": " + error.what(), error.damaged_file());
    }
}

} // namespace tidewell::history
