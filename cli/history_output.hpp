#pragma once

#include "app/core/history/history_archive.hpp"
#include "cli/cli_options.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tidewell::cli {

// The columns an indicator's history adds to the eight display columns.
inline constexpr std::array<std::string_view, 4> HISTORY_COLUMNS = {"Time zone", "UTC",
                                                                    "Revised from", "Outcome"};

// "2026-09-02T14:30:00Z"; empty when the release's instant is not known.
std::string utc_text(const history::ArchivedRelease& release);

// An indicator's releases written as they come into one buffer, handed to `put` in pieces of
// about a megabyte, so that a history of any length is never held whole.
// CSV: the export's form (byte-order mark, quoting, CRLF), the eight display columns, then
// HISTORY_COLUMNS. "Revised from" is the previous value first seen when the previous has been
// revised since, else empty.
// JSON: the array of the fetched events' objects, each followed by "UTC" and "Revised from";
// "Published" also holds the revised-from text as published.
class HistoryWriter {
public:
    using Put = std::function<void(std::string_view piece)>;

    HistoryWriter(OutputFormat format, Put put);

    void write(const history::ArchivedRelease& release);
    // Ends the list and hands over what is left.
    void finish();

    std::size_t written() const { return written_; }

private:
    void hand_over();

    OutputFormat format_;
    Put put_;
    std::string buffer_;
    std::size_t written_ = 0;
};

} // namespace tidewell::cli
