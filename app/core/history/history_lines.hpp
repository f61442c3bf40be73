#pragma once

#include "app/core/history/history_archive.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::history {

// The columns of a list of releases: on screen and in its CSV export.
inline constexpr std::array<std::string_view, 6> RELEASE_COLUMNS = {
    "Date", "Time", "Actual", "Consensus", "Previous", "Outcome"};

using ReleaseLine = std::array<std::string, RELEASE_COLUMNS.size()>;

// How a value reads: as published when the page gave it so ("215K"), else as the row holds it.
std::string shown_value(const ArchivedValue& value);

// One release as a line: its date and time as published, the values as shown_value reads them,
// the previous as "first → latest" when it was revised, and the outcome ("better", "worse").
ReleaseLine release_line(const ArchivedRelease& release);

// The releases as CSV, in their order, with the bytes and rules of the table's export: byte-order
// mark, a header of RELEASE_COLUMNS, CRLF after every line.
std::string releases_csv(const std::vector<ArchivedRelease>& releases);

} // namespace tidewell::history
