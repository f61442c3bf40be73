/*
 * Turns archived releases into lines of display text and a CSV. Each release becomes a line
 * through shown_value, and releases_csv writes those lines under the header, so the field order in
 * release_line must match RELEASE_COLUMNS.
 */
#include "app/core/history/history_lines.hpp"

#include "app/core/rows/csv_export.hpp"

#include <sstream>

namespace tidewell::history {
namespace {

void write_line(std::ostream& out, const auto& fields) {
    // The views point into the caller's fields, which live until this call returns.
    write_csv_line(out, std::vector<std::string_view>(fields.begin(), fields.end()));
}

} // namespace

std::string shown_value(const ArchivedValue& value) {
    return value.published.empty() ? value.text : value.published;
}

ReleaseLine release_line(const ArchivedRelease& release) {
    std::string previous = shown_value(release.previous);
    const std::string first = shown_value(release.first_previous);
    // An empty first value has nothing to show, and one that reads the same, 215K against 215K,
    // would give an arrow between equals.
    if (release.previous_revised() && !first.empty() && first != previous) {
        previous = first + " \u2192 " + previous;
    }
    return {release.row.date,
            release.row.time,
            shown_value(release.actual),
            shown_value(release.consensus),
            std::move(previous),
            std::string(label_of(release.row.outcome))};
}

std::string releases_csv(const std::vector<ArchivedRelease>& releases) {
    std::ostringstream out;
    out << "\xEF\xBB\xBF";
    write_line(out, RELEASE_COLUMNS);
    for (const ArchivedRelease& release : releases) {
        write_line(out, release_line(release));
    }
    return std::move(out).str();
}

} // namespace tidewell::history
