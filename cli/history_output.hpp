#pragma once

#include "app/core/history_archive.hpp"

#include <string>
#include <vector>

namespace tidewell::cli {

// The columns an indicator's history adds to the eight display columns.
inline constexpr std::array<std::string_view, 4> HISTORY_COLUMNS = {"Time zone", "UTC",
                                                                    "Revised from", "Outcome"};

// "2026-09-02T14:30:00Z"; empty when the release's instant is not known.
std::string utc_text(const history::ArchivedRelease& release);

// The releases as CSV in the export's form (byte-order mark, quoting, CRLF): the eight display
// columns, then HISTORY_COLUMNS. "Revised from" is the previous value first seen when the
// previous has been revised since, else empty.
std::string history_csv(const std::vector<history::ArchivedRelease>& releases);

// The releases as the JSON array of the fetched events, each object followed by "UTC" and
// "Revised from"; "Published" also holds the revised-from text as published.
std::string history_json(const std::vector<history::ArchivedRelease>& releases);

} // namespace tidewell::cli
