/*
 * Sums up one indicator's releases. One pass counts the surprises by sign and picks the last and
 * next release; the mean and deviation follow from the surprises it collected. Both picks rely on
 * the newest-first order of the list.
 */
#include "app/core/history/history_figures.hpp"

#include <cmath>

namespace tidewell::history {
namespace {

bool after(const ArchivedRelease& release, std::chrono::sys_seconds now) {
    if (release.utc) {
        return *release.utc > now;
    }
    if (!release.row._date) {
        return false;
    }
    // Both sides are midnights, so a release dated today is not after now, whatever its clock
    // time.
    return std::chrono::sys_days{*release.row._date} > std::chrono::floor<std::chrono::days>(now);
}

} // namespace

ReleaseFigures release_figures(const std::vector<ArchivedRelease>& releases,
                               std::chrono::sys_seconds now) {
    ReleaseFigures figures;
    std::vector<double> surprises;
    for (const ArchivedRelease& release : releases) {
        if (const std::optional<double> surprise = release.surprise()) {
            surprises.push_back(*surprise);
            if (*surprise > 0) {
                ++figures.beats;
            } else if (*surprise < 0) {
                ++figures.misses;
            } else {
                ++figures.matches;
            }
        }
        const bool released = !release.actual.text.empty();
        if (released && !figures.last_release) {
            figures.last_release = release;
        }
        // Newest first: the last one found after now is the nearest.
        if (!released && after(release, now)) {
            figures.next_release = release;
        }
    }
    // Without a surprise both figures stay empty, and the division below never meets a zero count.
    if (!surprises.empty()) {
        const auto count = static_cast<double>(surprises.size());
        double sum = 0;
        for (const double surprise : surprises) {
            sum += surprise;
        }
        const double mean = sum / count;
        double squares = 0;
        for (const double surprise : surprises) {
            squares += (surprise - mean) * (surprise - mean);
        }
        figures.mean_surprise = mean;
        // Dividing by the count itself, surprises 1 and 3 give mean 2 and deviation 1; a lone
        // surprise gives 0.
        figures.surprise_deviation = std::sqrt(squares / count);
    }
    return figures;
}

} // namespace tidewell::history
