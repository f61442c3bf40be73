/*
 * Keeps fetched calendar releases in an SQLite file: opens it, writes each fetch in one
 * transaction and answers queries. Inside Archive, SQLite errors become ArchiveError, which
 * carries whether the file is damaged; archive_fetch and check_archive turn exceptions into
 * warnings for their callers. A damaged file, or one that is another program's, is renamed aside
 * and a new one started, by open_at or, when the damage shows only during the write, by
 * archive_fetch. The connection has to be closed before the file is renamed. An archive from a
 * newer version is left where it is.
 */
#include "app/core/history/history_archive.hpp"

#include "app/core/files/app_data_folder.hpp"
#include "app/core/files/file_size_signal.hpp"
#include "app/core/history/history_indicators.hpp"
#include "app/core/history/history_releases.hpp"
#include "app/core/history/history_schema.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

namespace tidewell::history {
namespace {

namespace fs = std::filesystem;
using sqlite_db::Access;
using sqlite_db::Connection;
using sqlite_db::Statement;

std::int64_t seconds(std::chrono::sys_seconds moment) {
    return moment.time_since_epoch().count();
}

std::optional<Indicator> read_indicator(sqlite_db::Connection& db, std::int64_t id, bool count) {
    // Both queries return the same seven columns, so the reading below fits either. Without
    // `count` the last one is a constant 0, which spares the subquery over the releases.
    Statement statement(db, count ? "SELECT i.id, i.source, i.calendar_id, i.name, i.currency, "
                                    "i.country, (SELECT count(*) FROM releases r "
                                    "WHERE r.indicator = i.id) FROM indicators i WHERE i.id = ?1"
                                  : "SELECT i.id, i.source, i.calendar_id, i.name, i.currency, "
                                    "i.country, 0 FROM indicators i WHERE i.id = ?1");
    statement.bind(1, id);
    if (!statement.step()) {
        return std::nullopt;
    }
    return Indicator{statement.integer(0), statement.text(1), statement.text(2),
                     statement.text(3),    statement.text(4), statement.text(5),
                     statement.integer(6)};
}

// Errors of the archive file as the user reads them.
ArchiveError archive_error(const sqlite_db::Error& error, const fs::path& file) {
    // The damage flag has to travel with the message: archive_fetch decides by it whether to start
    // a new file.
    return ArchiveError(file.string() + ": " + error.what(), error.damaged_file());
}

// Makes the missing folders of `folder`, owner only, as the other data files' folders are.
void make_folders(const fs::path& folder) {
    // Ends the recursion for a relative path: "a/b" leads to "a" and then to an empty path. An
    // absolute path ends at the first folder that exists.
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return;
    }
    // Parents first, since mkdir makes one level only: with just "/x" there, "/x/a/b" makes "/x/a"
    // and then "/x/a/b".
    make_folders(folder.parent_path());
    // EEXIST is accepted because another process may have made the folder since the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw ArchiveError(std::string(std::strerror(errno)) + ": " + folder.string());
    }
}

// "20260902-101500" for the instant, in UTC.
std::string timestamp_text(std::chrono::sys_seconds moment) {
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// Renames the file, and the journal files SQLite keeps beside it, out of the way:
// "history.sqlite.set-aside-20260902-101500" (with "-2", "-3" ... when that is taken).
fs::path set_aside(const fs::path& file) {
    const std::string stem = file.string() + ".set-aside-" + timestamp_text(base::clock::utc_now());
    fs::path aside = stem;
    // symlink_status looks at the name itself, so a link whose target is gone also counts as
    // taken.
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) {
        aside = stem + '-' + std::to_string(n);
    }
    std::error_code error;
    fs::rename(file, aside, error);
    if (error) {
        throw ArchiveError("the damaged archive " + file.string() +
                           " could not be moved aside: " + error.message());
    }
    // The companions must go along: SQLite finds them by name, so one left behind would be taken
    // for the new database's own, and the old file would lose what its log still holds. Errors are
    // ignored, as usually not all of them exist.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        fs::rename(file.string() + companion, aside.string() + companion, error);
    }
    return aside;
}

std::string set_aside_warning(const fs::path& file, const fs::path& aside,
                              const std::string& reason) {
    return "The history archive was set aside as " + aside.filename().string() + " (" + reason +
           ") and a new one started in " + file.parent_path().string() + ".";
}

} // namespace

std::filesystem::path default_history_file() {
    return app_data_folder() / HISTORY_FILE_NAME;
}

ArchiveError::ArchiveError(const std::string& message, bool damaged)
    : std::runtime_error(message)
    , damaged_(damaged) {}

std::optional<double> ArchivedRelease::surprise() const {
    // Either number may be missing, and then there is no difference to give; a missing consensus
    // is not taken as 0. With actual 3.5 and consensus 3.0 the result is 0.5.
    if (!actual.number || !consensus.number) {
        return std::nullopt;
    }
    return *actual.number - *consensus.number;
}

std::optional<double> ArchivedRelease::revision() const {
    // Same rule as in surprise(): previous 2.5 and first_previous 3.0 give -0.5, a revision
    // downwards.
    if (!previous.number || !first_previous.number) {
        return std::nullopt;
    }
    return *previous.number - *first_previous.number;
}

Archive::Archive(std::filesystem::path file, sqlite_db::Connection connection)
    : file_(std::move(file))
    , db_(std::move(connection)) {}

Archive::~Archive() = default;

OpenedArchive Archive::open(const std::filesystem::path& file) {
    return open_at(file, true);
}

OpenedArchive Archive::open_existing(const std::filesystem::path& file) {
    return open_at(file, false);
}

OpenedArchive Archive::open_for_reading(const std::filesystem::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status) || !fs::is_regular_file(status)) {
        // open_at words the answer for both cases: an empty result for a missing file, a warning
        // for something that is not a regular file.
        return open_existing(file);
    }
    // With a write-ahead log beside the file, a writer is at work (or stopped half-way): its
    // commits are in the log, read through the log's index. Without one, the file holds all,
    // and it is read without making anything beside it.
    const bool log = fs::exists(file.string() + "-wal", error);
    // With a log, the second entry is the fallback for the first. Without one the two entries are
    // equal, but the second round is never reached: an unlocked attempt returns, breaks or throws.
    for (const Access access :
         {log ? Access::read_only : Access::read_only_unlocked, Access::read_only_unlocked}) {
        try {
            Connection db(file, READ_BUSY_WAIT, access);
            if (tables_state(db) != TablesState::ready) {
                break;
            }
            return {Archive(file, std::move(db)), std::nullopt};
        } catch (const sqlite_db::Error& failure) {
            if (failure.damaged_file()) {
                break;
            }
            // The log's index cannot be made (a read-only folder, a full disk): what the file
            // holds is read, without the log's latest commits.
            const bool index_missing = failure.code() == SQLITE_READONLY ||
                                       failure.code() == SQLITE_CANTOPEN ||
                                       failure.code() == SQLITE_IOERR;
            // Other failures, such as a database that stays busy, are raised at once: reading
            // without locks is no answer to them. A failure of the unlocked attempt is raised too,
            // as nothing is left to try.
            if (access == Access::read_only_unlocked || !index_missing) {
                throw archive_error(failure, file);
            }
        }
    }
    // Damaged, another program's, or to be brought to this version: as a writer opens it.
    return open_existing(file);
}

void Archive::for_each_release(std::int64_t indicator, ReleaseOrder order,
                               const std::function<void(ArchivedRelease&&)>& each) {
    try {
        // The empty limit asks for all releases. Only SQLite errors are translated; what `each`
        // throws of another type reaches the caller unchanged.
        each_release(db_, indicator, order, std::nullopt, each);
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
}

WriteSummary Archive::write_fetch(std::string_view source, const std::vector<EventRow>& rows) {
    WriteSummary summary;
    try {
        // All rows share one transaction with a single commit after the last, so an exception on
        // the way leaves none of them archived. The two helpers are declared after it and are
        // therefore destroyed before it.
        sqlite_db::WriteTransaction transaction(db_);
        SourceIndicators indicators(db_, source_label(source));
        // The clock is read once, so the whole fetch is written under one moment however long it
        // takes.
        ReleaseWriter releases(db_, seconds(base::clock::utc_now()));
        for (const EventRow& row : rows) {
            // A row without a date or with a blank name is counted and passed over, so that it
            // does not cost the other rows their place in the archive.
            if (!row._date || base::text::trim_view(row.event).empty()) {
                ++summary.skipped;
                continue;
            }
            const std::int64_t indicator = indicators.find_or_add(row);
            switch (releases.write(indicator, row)) {
            case ReleaseWrite::added:
                ++summary.added;
                break;
            case ReleaseWrite::updated:
                ++summary.updated;
                break;
            case ReleaseWrite::unchanged:
                ++summary.unchanged;
                break;
            }
        }
        transaction.commit();
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
    return summary;
}

std::vector<Indicator> Archive::find_indicators(const IndicatorQuery& query) {
    std::vector<Indicator> found;
    try {
        // A filter that was not given is bound as NULL, and its "IS NULL OR" test then lets every
        // row through. Currencies are compared in upper case after trimming, so " usd" finds
        // "USD"; the source is compared through source_label, as write_fetch passes it.
        Statement statement(db_, "SELECT i.id, i.source, i.calendar_id, i.name, i.currency, "
                                 "i.country, (SELECT count(*) FROM releases r "
                                 "WHERE r.indicator = i.id) FROM indicators i "
                                 "WHERE i.name_key = ?1 AND (?2 IS NULL OR upper(i.currency) = "
                                 "upper(?2)) AND (?3 IS NULL OR i.source = ?3) "
                                 "ORDER BY i.source, i.currency, i.id");
        statement.bind(1, name_key(query.name));
        statement.bind(2, query.currency ? std::optional(base::text::trim(*query.currency))
                                         : std::nullopt);
        statement.bind(3, query.source ? std::optional(source_label(*query.source)) : std::nullopt);
        while (statement.step()) {
            found.push_back({statement.integer(0), statement.text(1), statement.text(2),
                             statement.text(3), statement.text(4), statement.text(5),
                             statement.integer(6)});
        }
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
    return found;
}

std::optional<Indicator> Archive::indicator_of(std::string_view source, const EventRow& row,
                                               ReleaseCount count) {
    try {
        // Uses find, not the find_or_add of write_fetch, because a lookup must not add an
        // indicator to the archive.
        const auto id = SourceIndicators(db_, source_label(source)).find(row);
        return id ? read_indicator(db_, *id, count == ReleaseCount::counted) : std::nullopt;
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
}

std::vector<ArchivedRelease> Archive::releases(std::int64_t indicator, ReleaseOrder order,
                                               std::optional<std::size_t> limit) {
    try {
        return read_releases(db_, indicator, order, limit);
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
}

std::int64_t Archive::release_count() {
    try {
        return db_.integer_of("SELECT count(*) FROM releases");
    } catch (const sqlite_db::Error& error) {
        throw archive_error(error, file_);
    }
}

OpenedArchive Archive::open_at(const fs::path& file, bool create) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            return {std::nullopt, "The history archive " + file.string() +
                                      " is not a regular file; releases are not archived."};
        }
    } else if (!create) {
        // No archive and no warning: a file that is not there yet is no fault, so check_archive
        // stays silent about it.
        return {};
    } else {
        make_folders(file.parent_path());
    }

    std::optional<std::string> warning;
    // The first round may move the file aside; the second then opens a new one and returns the
    // warning left by the first. `create` is not consulted again, so open_existing also replaces a
    // damaged archive.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Declared outside the inner block, so that it can still be judged once the connection
            // is closed.
            TablesState state;
            {
                Connection db(file, BUSY_WAIT);
                state = prepare_tables(db);
                if (state == TablesState::ready) {
                    return {Archive(file, std::move(db)), warning};
                }
            }
            // Closed before the file moves, so nothing more goes into it.
            if (state == TablesState::newer) {
                return {std::nullopt, "The history archive " + file.string() +
                                          " was written by a newer version of Tidewell; "
                                          "releases are not archived."};
            }
            if (attempt == 0) {
                // The file is renamed while these arguments are evaluated. If that fails,
                // set_aside throws an ArchiveError, which the handler below does not catch, and no
                // second round follows.
                warning = set_aside_warning(file, set_aside(file),
                                            state == TablesState::damaged
                                                ? "an archive without its tables"
                                                : "another program's database");
            }
        } catch (const sqlite_db::Error& failure) {
            // Damage in the second round concerns the file just started, so moving it aside again
            // would not help; the error goes to the caller.
            if (!failure.damaged_file() || attempt > 0) {
                throw archive_error(failure, file);
            }
            // The connection was already closed when the exception left its block, so the file can
            // be moved here too.
            warning = set_aside_warning(file, set_aside(file), failure.what());
        }
    }
    // Reached when the second round finds neither usable tables nor a newer version, and no error
    // was raised.
    throw ArchiveError("a new history archive could not be started in " + file.string());
}

ArchiveReport archive_fetch(const std::filesystem::path& file, std::string_view source,
                            const std::vector<EventRow>& rows) noexcept {
    ArchiveReport report;
    // A file-size limit ends the write with an error rather than the process.
    const FileSizeSignalIgnored no_size_signal;
    // The function is noexcept, so an exception that got past the outer handler would end the
    // program; the caller learns of failures from `warning` alone.
    try {
        OpenedArchive opened = Archive::open(file);
        // Taken before the test for an archive, so that the caller learns why nothing was written.
        report.warning = std::move(opened.warning);
        if (!opened.archive) {
            return report;
        }
        try {
            report.written = opened.archive->write_fetch(source, rows);
        } catch (const ArchiveError& failure) {
            if (!failure.damaged()) {
                // Goes on to the outer handler, which words it as a warning; a full disk or a busy
                // database is no reason to give up the archive.
                throw;
            }
            // Damage deeper in the file than opening reads: set it aside and write anew.
            opened.archive.reset();
            const std::string warning = set_aside_warning(file, set_aside(file), failure.what());
            OpenedArchive fresh = Archive::open(file);
            // A warning from the second opening replaces the one about the file just moved, as the
            // report has room for one.
            report.warning = fresh.warning ? fresh.warning : warning;
            if (fresh.archive) {
                // Writes all rows again, since the failed attempt committed none. A failure here
                // is not retried: the outer handler reports it, and its message replaces the
                // warning set above.
                report.written = fresh.archive->write_fetch(source, rows);
            }
        }
    } catch (const std::exception& failure) {
        report.warning = std::string("The fetched events were not archived: ") + failure.what();
    }
    return report;
}

std::optional<std::string> check_archive(const std::filesystem::path& file) noexcept {
    const FileSizeSignalIgnored no_size_signal;
    try {
        // Opening does the whole check and has its usual effects: a damaged file is set aside and
        // a new one started already here. The archive itself is a temporary, closed again at the
        // end of this statement.
        return Archive::open_existing(file).warning;
    } catch (const std::exception& failure) {
        return std::string("The history archive could not be opened: ") + failure.what();
    }
}

} // namespace tidewell::history
