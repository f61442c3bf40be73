#pragma once

#include "app/core/history/sqlite_db.hpp"
#include "app/core/rows/event_row.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The history archive: every release the program fetched, kept in one SQLite file
// ("history.sqlite" beside the last-fetch cache) that the window and tidewell-cli share.
//
// An indicator is a recurring release of one source: named by the calendar's own id when the
// page gives one (EventRow::indicator_id), otherwise by its currency and event name. A release
// is an indicator at one moment: its UTC instant when its zone is known, else its published
// date and time. Fetching a release again updates it in place; the previous value it was first
// seen with is kept beside the latest one, so a revision shows.
namespace tidewell::history {

inline constexpr const char* HISTORY_FILE_NAME = "history.sqlite";
// The version of the tables this program writes (PRAGMA user_version).
inline constexpr int ARCHIVE_VERSION = 2;
// How long a write waits for another program's write to finish.
inline constexpr std::chrono::milliseconds BUSY_WAIT{10'000};
// How long a read waits for a lock: a reader tells the user soon that the archive is busy.
inline constexpr std::chrono::milliseconds READ_BUSY_WAIT{1'000};

// "history.sqlite" in the application-data folder, where the window keeps its last fetch.
std::filesystem::path default_history_file();

// The archive could not be read or written; what() says why.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message, bool damaged = false);
    // The file turned out to be no database, or a damaged one.
    bool damaged() const { return damaged_; }

private:
    bool damaged_;
};

struct Indicator {
    std::int64_t id = 0;
    std::string source;      // the source's label: "Forex Factory", "FX Street"
    std::string calendar_id; // the calendar's own id of the indicator; empty when none
    // As the latest release named them.
    std::string name;
    std::string currency;
    std::string country;
    std::int64_t releases = 0;

    friend bool operator==(const Indicator&, const Indicator&) = default;
};

// One value of a release: the text the row holds (its number in value formatting for the
// calendar site), the text as published ("215K"), and the number it stands for (215000).
struct ArchivedValue {
    std::string text;
    std::string published;
    std::optional<double> number;

    friend bool operator==(const ArchivedValue&, const ArchivedValue&) = default;
};

struct ArchivedRelease {
    // The release as the latest fetch gave it: Date, Time, names, values as they were, impact,
    // outcome, zone and indicator id. The hidden date is set.
    EventRow row;
    std::optional<std::chrono::sys_seconds> utc; // the release instant, when the zone is known
    ArchivedValue actual;
    ArchivedValue consensus;
    ArchivedValue previous;       // the latest previous value seen
    ArchivedValue first_previous; // the previous value first seen (the first one not empty)
    std::chrono::sys_seconds first_fetched{};
    std::chrono::sys_seconds last_fetched{}; // the latest fetch that changed the release

    // Actual minus consensus, when both are numbers.
    std::optional<double> surprise() const;
    // The latest previous minus the first seen, when both are numbers.
    std::optional<double> revision() const;
    // The previous value changed since it was first seen.
    bool previous_revised() const { return first_previous != previous; }

    friend bool operator==(const ArchivedRelease&, const ArchivedRelease&) = default;
};

enum class ReleaseOrder { oldest_first, newest_first };

// What writing a fetch did.
struct WriteSummary {
    std::size_t added = 0;     // releases new to the archive
    std::size_t updated = 0;   // releases already there, changed by the fetch
    std::size_t unchanged = 0; // releases already there as the fetch gave them: not written
    std::size_t skipped = 0;   // rows without a date or an event name: no release
};

// Which indicators a name look-up considers.
struct IndicatorQuery {
    std::string name;                      // compared with Unicode case folding, trimmed
    std::optional<std::string> currency{}; // compared without regard to letter case
    std::optional<std::string> source{};   // a source label or key ("Forex Factory", "quillon")
};

struct OpenedArchive;
struct SurpriseSums;

class Archive {
public:
    // Opens the archive at `file`, creating it (and its folder) when missing, and brings its
    // tables to ARCHIVE_VERSION. A file that is not an archive of this program (damaged, not a
    // database, another program's database) is renamed with a time suffix and a fresh archive
    // started, with a warning. A file written by a newer version is left alone: no archive,
    // with a warning. Throws ArchiveError when the file cannot be opened or made at all.
    static OpenedArchive open(const std::filesystem::path& file);
    // The same for a file that exists; nothing (and no file made) when there is none.
    static OpenedArchive open_existing(const std::filesystem::path& file);
    // For reading only: an archive of this version is opened read-only, so that a read-only
    // folder or a full disk does not stop it, and nothing is made beside a file that has no
    // write-ahead log. Any other file is opened as open_existing does (a damaged one set aside).
    // Reads wait READ_BUSY_WAIT for a lock. The archive must not be written.
    static OpenedArchive open_for_reading(const std::filesystem::path& file);

    Archive(Archive&&) noexcept = default;
    Archive& operator=(Archive&&) noexcept = default;
    ~Archive();

    // Writes the rows of one fetch from `source` (a label or key) in one transaction, with
    // base::clock's now as their fetch time. Rows without a date or event name are skipped.
    // Throws ArchiveError; nothing is written then.
    WriteSummary write_fetch(std::string_view source, const std::vector<EventRow>& rows);

    // Indicators by name, ordered by source, currency and id.
    std::vector<Indicator> find_indicators(const IndicatorQuery& query);
    // The indicator a row of a fetch from `source` belongs to, if the archive has it.
    // Counting the releases reads the whole of the indicator's index; a caller that needs no
    // count (Indicator::releases then 0) asks for ReleaseCount::skipped.
    enum class ReleaseCount { counted, skipped };
    std::optional<Indicator> indicator_of(std::string_view source, const EventRow& row,
                                          ReleaseCount count = ReleaseCount::counted);
    // The releases of an indicator in the order of their instants (of their dates and clock
    // times, read as UTC, where the zone is unknown); at most `limit` of them, the first in the
    // order asked for.
    std::vector<ArchivedRelease> releases(std::int64_t indicator, ReleaseOrder order,
                                          std::optional<std::size_t> limit = std::nullopt);
    // The same releases one by one, all of them, without holding them: `each` takes each.
    void for_each_release(std::int64_t indicator, ReleaseOrder order,
                          const std::function<void(ArchivedRelease&&)>& each);
    // Releases kept in all.
    std::int64_t release_count();
    // Each row's surprise in standard deviations against its indicator's other releases
    // (release_surprise.hpp); rows merged from both calendars are looked up under the calendar
    // site's indicators, whose ids and names they carry.
    std::vector<std::optional<double>> surprises(std::string_view source,
                                                 const std::vector<EventRow>& rows);

    // Actual minus consensus over all of an indicator's releases that have both as numbers.
    SurpriseSums surprise_sums(std::int64_t indicator);

    const std::filesystem::path& file() const { return file_; }

private:
    Archive(std::filesystem::path file, sqlite_db::Connection connection);
    static OpenedArchive open_at(const std::filesystem::path& file, bool create);

    std::filesystem::path file_;
    sqlite_db::Connection db_;
};

// An archive opened, or why not; `warning` says what start-up or the command line should show
// (a damaged file set aside, a file from a newer version left alone).
struct OpenedArchive {
    std::optional<Archive> archive;
    std::optional<std::string> warning;
};

// What the window and tidewell-cli do after a successful fetch: the rows go into the archive
// at `file`; a damaged file is set aside first. Never throws: a failure comes back as the
// warning, and the rows stay the fetch's all the same.
struct ArchiveReport {
    std::optional<WriteSummary> written;
    std::optional<std::string> warning;
};
ArchiveReport archive_fetch(const std::filesystem::path& file, std::string_view source,
                            const std::vector<EventRow>& rows) noexcept;

// The start-up check of the window: opens an existing archive (setting a damaged one aside
// for a fresh one) and says what to tell the user, if anything. Never throws; makes no archive
// where there is none.
std::optional<std::string> check_archive(const std::filesystem::path& file) noexcept;

} // namespace tidewell::history
