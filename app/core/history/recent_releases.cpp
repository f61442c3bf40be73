/*
 * Formats an indicator's newest releases as keyed text lines, then picks from them the lines to
 * list for a row. The archive is read and the times are formatted in the first step; the second
 * only compares keys, so one result can serve several rows of an indicator.
 */
#include "app/core/history/recent_releases.hpp"

#include "app/core/history/history_lines.hpp"
#include "app/core/history/history_releases.hpp"
#include "app/core/history/history_slice.hpp"

namespace tidewell::history {

std::vector<RecentRelease> read_recent_releases(const std::filesystem::path& file,
                                                std::string_view source, const EventRow& row,
                                                const TimesShown& times) {
    const IndicatorSlice slice = read_indicator_slice(file, source, row, RECENT_RELEASES + 1);
    std::vector<RecentRelease> recent;
    recent.reserve(slice.releases.size());
    for (const ArchivedRelease& release : slice.releases) {
        recent.push_back({release_key(release.row), recent_release_line(release, times)});
    }
    return recent;
}

std::string recent_release_line(const ArchivedRelease& release, const TimesShown& times) {
    std::vector<std::string> parts;
    // A value that shows as empty adds no part, so the line has no bare label.
    const auto add = [&parts](std::string_view label, const ArchivedValue& value) {
        const std::string shown = shown_value(value);
        if (!shown.empty()) {
            parts.push_back(std::string(label) + ' ' + shown);
        }
    };
    add("actual", release.actual);
    add("consensus", release.consensus);
    const std::string first = shown_value(release.first_previous);
    const std::string latest = shown_value(release.previous);
    // The texts are compared as well, so a revision that shows the same on both sides is left out.
    if (release.previous_revised() && !first.empty() && first != latest) {
        parts.push_back("previous " + first + " \u2192 " + latest);
    }
    std::string line = shown_date(row_shown(release, times)) + ':';
    if (parts.empty()) {
        return line + " no figures yet";
    }
    for (std::size_t at = 0; at < parts.size(); ++at) {
        line += (at == 0 ? " " : ", ") + parts[at];
    }
    return line;
}

std::vector<std::string> lines_for_row(const std::vector<RecentRelease>& releases,
                                       const EventRow& row) {
    const std::string own = release_key(row);
    std::vector<std::string> lines;
    for (const RecentRelease& release : releases) {
        // Six releases are read for five lines: if the row's own is among them five remain, and if
        // not this stops before the sixth.
        if (lines.size() == RECENT_RELEASES) {
            break;
        }
        if (release.key != own) {
            lines.push_back(release.line);
        }
    }
    return lines;
}

} // namespace tidewell::history
