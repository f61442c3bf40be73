#include "app/core/history/history_schema.hpp"

#include "app/core/history/history_archive.hpp"

#include <array>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace tidewell::history {
namespace {

// Step i brings the tables from version i to version i + 1.
constexpr std::array<std::string_view, ARCHIVE_VERSION> MIGRATIONS = {
    // 1: indicators and their releases. An indicator's identity within its source is
    // "id <calendar id>" or "name <currency>\x1f<event name>"; a release's moment within its
    // indicator is "utc <seconds>" or "at <date> <time>". A value's published text is null
    // when it is the value's text itself.
    R"sql(
CREATE TABLE indicators (
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL,
    identity TEXT NOT NULL,
    calendar_id TEXT NOT NULL,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    currency TEXT NOT NULL,
    country TEXT NOT NULL,
    UNIQUE (source, identity)
) STRICT;
CREATE INDEX indicators_by_name ON indicators (name_key);
CREATE TABLE releases (
    id INTEGER PRIMARY KEY,
    indicator INTEGER NOT NULL REFERENCES indicators (id),
    moment TEXT NOT NULL,
    date TEXT NOT NULL,
    time TEXT NOT NULL,
    time_zone TEXT NOT NULL,
    utc INTEGER,
    untimed INTEGER NOT NULL,
    event TEXT NOT NULL,
    country TEXT NOT NULL,
    currency TEXT NOT NULL,
    impact TEXT NOT NULL,
    outcome TEXT NOT NULL,
    actual TEXT NOT NULL,
    actual_published TEXT,
    actual_number REAL,
    consensus TEXT NOT NULL,
    consensus_published TEXT,
    consensus_number REAL,
    previous TEXT NOT NULL,
    previous_published TEXT,
    previous_number REAL,
    first_previous TEXT NOT NULL,
    first_previous_published TEXT,
    first_previous_number REAL,
    sort_at INTEGER NOT NULL,
    first_fetched INTEGER NOT NULL,
    last_fetched INTEGER NOT NULL,
    UNIQUE (indicator, moment)
) STRICT;
CREATE INDEX releases_in_order ON releases (indicator, sort_at);
)sql",
    // 2: per indicator, the count, sum and sum of squares of actual minus consensus over its
    // releases that have both as numbers, kept by triggers, so that a release's surprise is
    // measured against its indicator's history without reading the history.
    R"sql(
CREATE TABLE surprise_sums (
    indicator INTEGER PRIMARY KEY REFERENCES indicators (id),
    releases INTEGER NOT NULL,
    total REAL NOT NULL,
    squares REAL NOT NULL
) STRICT;
INSERT INTO surprise_sums (indicator, releases, total, squares)
SELECT indicator, count(*), sum(actual_number - consensus_number),
       sum((actual_number - consensus_number) * (actual_number - consensus_number))
FROM releases
WHERE actual_number IS NOT NULL AND consensus_number IS NOT NULL
GROUP BY indicator;
CREATE TRIGGER surprise_added AFTER INSERT ON releases
WHEN new.actual_number IS NOT NULL AND new.consensus_number IS NOT NULL
BEGIN
    INSERT INTO surprise_sums (indicator, releases, total, squares)
    VALUES (new.indicator, 1, new.actual_number - new.consensus_number,
            (new.actual_number - new.consensus_number) * (new.actual_number - new.consensus_number))
    ON CONFLICT (indicator) DO UPDATE SET releases = releases + 1,
        total = total + excluded.total, squares = squares + excluded.squares;
END;
CREATE TRIGGER surprise_removed AFTER DELETE ON releases
WHEN old.actual_number IS NOT NULL AND old.consensus_number IS NOT NULL
BEGIN
    UPDATE surprise_sums SET releases = releases - 1,
        total = total - (old.actual_number - old.consensus_number),
        squares = squares - (old.actual_number - old.consensus_number)
                          * (old.actual_number - old.consensus_number)
    WHERE indicator = old.indicator;
END;
CREATE TRIGGER surprise_changed AFTER UPDATE OF indicator, actual_number, consensus_number
ON releases
WHEN old.indicator IS NOT new.indicator OR old.actual_number IS NOT new.actual_number
     OR old.consensus_number IS NOT new.consensus_number
BEGIN
    UPDATE surprise_sums SET releases = releases - 1,
        total = total - (old.actual_number - old.consensus_number),
        squares = squares - (old.actual_number - old.consensus_number)
                          * (old.actual_number - old.consensus_number)
    WHERE indicator = old.indicator
      AND old.actual_number IS NOT NULL AND old.consensus_number IS NOT NULL;
    INSERT INTO surprise_sums (indicator, releases, total, squares)
    SELECT new.indicator, 1, new.actual_number - new.consensus_number,
           (new.actual_number - new.consensus_number) * (new.actual_number - new.consensus_number)
    WHERE new.actual_number IS NOT NULL AND new.consensus_number IS NOT NULL
    ON CONFLICT (indicator) DO UPDATE SET releases = releases + 1,
        total = total + excluded.total, squares = squares + excluded.squares;
END;
)sql",
};

// The tables, indexes and triggers of the archive, in the order the versions added them, and
// how many of them an archive of each version has.
constexpr const char* ARCHIVE_OBJECTS =
    "'indicators', 'releases', 'indicators_by_name', 'releases_in_order', 'surprise_sums', "
    "'surprise_added', 'surprise_removed', 'surprise_changed'";
constexpr std::array<std::int64_t, ARCHIVE_VERSION> ARCHIVE_OBJECT_COUNTS = {4, 8};

std::int64_t objects_of_version(std::int64_t version) {
    return ARCHIVE_OBJECT_COUNTS[static_cast<std::size_t>(version - 1)];
}

struct Header {
    std::int64_t application_id;
    std::int64_t version;
    std::int64_t schema_objects;
    std::int64_t archive_objects; // of ARCHIVE_OBJECTS
};

// One statement, so that the three come from one state of the file: read one by one while
// another program makes the tables, they could mix "no id yet" with "tables present" and make
// a new archive look like another program's database.
Header read_header(sqlite_db::Connection& db) {
    sqlite_db::Statement header =
        db.prepare("SELECT (SELECT application_id FROM pragma_application_id), "
                   "(SELECT user_version FROM pragma_user_version), "
                   "(SELECT count(*) FROM sqlite_schema), "
                   "(SELECT count(*) FROM sqlite_schema WHERE name IN (" +
                   std::string(ARCHIVE_OBJECTS) + "))");
    if (!header.step()) {
        throw sqlite_db::Error(SQLITE_ERROR, "the archive's header could not be read");
    }
    return {header.integer(0), header.integer(1), header.integer(2), header.integer(3)};
}

std::optional<TablesState> settled(const Header& header) {
    if (header.application_id == ARCHIVE_APPLICATION_ID) {
        if (header.version > ARCHIVE_VERSION) {
            return TablesState::newer;
        }
        // The id and the version are set in the transaction that makes the tables, so tables
        // without a version, or a version without its tables, make a damaged file: writing
        // to it would fail for good ("table already exists", "no such table").
        const bool damaged = header.version <= 0
                                 ? header.schema_objects > 0
                                 : header.archive_objects != objects_of_version(header.version);
        if (damaged) {
            return TablesState::damaged;
        }
        if (header.version == ARCHIVE_VERSION) {
            return TablesState::ready;
        }
        return std::nullopt;
    }
    // An empty database (a new or empty file) becomes an archive; anything else is not ours.
    if (header.application_id == 0 && header.version == 0 && header.schema_objects == 0) {
        return std::nullopt;
    }
    return TablesState::foreign;
}

void use_write_ahead_log(sqlite_db::Connection& db) {
    // Readers and one writer at a time side by side; kept in the file once set.
    if (db.text_of("PRAGMA journal_mode") != "wal") {
        db.text_of("PRAGMA journal_mode = WAL");
    }
    // In write-ahead-log mode a crash cannot damage the file; only the last commit may be lost.
    db.execute("PRAGMA synchronous = NORMAL");
}

} // namespace

TablesState tables_state(sqlite_db::Connection& db) {
    return settled(read_header(db)).value_or(TablesState::earlier);
}

TablesState prepare_tables(sqlite_db::Connection& db) {
    if (const auto state = settled(read_header(db))) {
        if (*state == TablesState::ready) {
            use_write_ahead_log(db);
        }
        return *state;
    }
    // An empty database or an archive of an earlier version: ours to change. Made in the
    // write-ahead log, its tables cost no more flushes to disk than any write.
    use_write_ahead_log(db);
    {
        // Another program may be making the same tables: read again under the write lock.
        sqlite_db::WriteTransaction transaction(db);
        const Header header = read_header(db);
        if (const auto state = settled(header)) {
            if (*state != TablesState::ready) {
                return *state;
            }
        } else {
            for (auto step = header.version; step < ARCHIVE_VERSION; ++step) {
                db.execute(MIGRATIONS[static_cast<std::size_t>(step)]);
            }
            db.execute("PRAGMA application_id = " + std::to_string(ARCHIVE_APPLICATION_ID));
            db.execute("PRAGMA user_version = " + std::to_string(ARCHIVE_VERSION));
            transaction.commit();
        }
    }
    return TablesState::ready;
}

} // namespace tidewell::history
