#pragma once

#include "app/core/history/sqlite_db.hpp"

#include <cstdint>

// The tables of the history archive and their versions.
namespace tidewell::history {

// PRAGMA application_id of an archive: "TWHA".
inline constexpr std::int64_t ARCHIVE_APPLICATION_ID = 0x54574841;

enum class TablesState {
    ready,   // an archive of this version, in write-ahead-log mode
    newer,   // an archive of a later version of the program: left as it is
    foreign, // a database of another kind: left as it is
    damaged, // this program's id, but no version or not the tables of its version
    earlier, // an empty database or an archive of an earlier version: its tables are to be made
};

// Tells what the open database is and, for an empty one or an archive of an earlier version,
// brings its tables to ARCHIVE_VERSION in one transaction, each version's step after the other.
// Nothing is written to a database that is not ready. Throws sqlite_db::Error; a file that is
// no database at all fails with SQLITE_NOTADB.
TablesState prepare_tables(sqlite_db::Connection& db);

// What the open database is, without changing it (for a read-only connection).
TablesState tables_state(sqlite_db::Connection& db);

} // namespace tidewell::history
