#pragma once

#include "app/core/history/history_archive.hpp"
#include "app/core/history/sqlite_db.hpp"
#include "app/core/zones/release_moment.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// The releases table of the history archive: writing a fetch's releases, reading an
// indicator's.
namespace tidewell::history {

// Adds each release of a fetch or updates the one the archive has, in one statement each,
// inside the caller's transaction. A release is its indicator at one moment: its instant when
// its zone is known ("utc <seconds>"), else its date and time as published ("at <date> <time>").
// A release that gains a clock time ("Tentative" before, 08:30 now) or loses it stays the same
// release: when its indicator has one release on that date, of the other kind and not written
// by this fetch, that release takes the new moment.
enum class ReleaseWrite { added, updated, unchanged };

class ReleaseWriter {
public:
    // `now`: the fetch time, in seconds since the epoch.
    ReleaseWriter(sqlite_db::Connection& db, std::int64_t now);

    // A value the row leaves out (an actual, consensus or previous value, an impact) keeps the
    // one the archive has, and so does the outcome with the actual; the first previous value
    // seen stays. A release the row would not change is not written.
    ReleaseWrite write(std::int64_t indicator, const EventRow& row);

private:
    std::optional<std::int64_t> release_id(std::int64_t indicator, const std::string& key);
    void take_over_other_kind(std::int64_t indicator, const EventRow& row, const RowTiming& timing,
                              const std::string& key);

    sqlite_db::Statement upsert_;
    sqlite_db::Statement same_day_;
    sqlite_db::Statement rekey_;
    sqlite_db::Statement existing_;
    std::int64_t now_;
    std::int64_t last_id_before_; // new releases come after it
    std::unordered_set<std::int64_t> added_;
    std::unordered_set<std::int64_t> written_; // by this fetch
};

// What names a release within its indicator: "utc <seconds>", or "at <date> <time>" when the
// zone is unknown.
std::string release_key(const EventRow& row);

// An indicator's releases by their moment (instant, or date and clock time read as UTC when the
// zone is unknown); at most `limit` of them.
// The same, each handed to `each` as it is read.
void each_release(sqlite_db::Connection& db, std::int64_t indicator, ReleaseOrder order,
                  std::optional<std::size_t> limit,
                  const std::function<void(ArchivedRelease&&)>& each);

std::vector<ArchivedRelease> read_releases(sqlite_db::Connection& db, std::int64_t indicator,
                                           ReleaseOrder order, std::optional<std::size_t> limit);

} // namespace tidewell::history
