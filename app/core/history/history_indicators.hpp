#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/history/sqlite_db.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

// Which indicator of the history archive a fetched row belongs to.
namespace tidewell::history {

// The case-folded, trimmed name that look-ups by name compare.
std::string name_key(std::string_view name);

// The indicators of one source, looked up in the archive row by row through its indexes, so
// that an archive of any number of indicators costs a fetch only the rows it has. An indicator
// is named by the calendar's id ("id <id>") or, where the page gives none, by its currency and
// event name ("name <currency>\x1f<event>").
class SourceIndicators {
public:
    SourceIndicators(sqlite_db::Connection& db, std::string source);

    // The row's indicator: the one of its identity; else, for a row without the calendar's id,
    // the one indicator of its currency and name that has one (a page may draw rows its
    // calendar state does not list), and for a row with it, the one kept by that name.
    std::optional<std::int64_t> find(const EventRow& row);

    // The same, adding the indicator when the archive has none. An indicator kept by its name
    // takes the calendar's id once a row gives it; the names and country of an indicator follow
    // its latest row. Writes inside the caller's transaction.
    std::int64_t find_or_add(const EventRow& row);

private:
    struct Entry {
        std::int64_t id;
        std::string identity;
        std::string calendar_id;
        std::string name;
        std::string currency;
        std::string country;
    };

    std::optional<Entry> by_identity(const std::string& identity);
    // The one indicator of the row's currency and name that has the calendar's id
    // (`with_id`) or has none.
    std::optional<Entry> by_name(const EventRow& row, bool with_id);
    // Stores the entry's names and identity (after they changed); `identity_before` is the
    // one it was met by.
    void save(const Entry& entry, const std::string& identity_before);

    sqlite_db::Connection& db_;
    std::string source_;
    // The indicators met so far by identity: a fetch names each of its indicators many times
    // over. Every change goes through this object, so it stays as the archive has it.
    std::unordered_map<std::string, Entry> met_;
    sqlite_db::Statement identity_query_;
    sqlite_db::Statement name_query_;
    std::optional<sqlite_db::Statement> insert_;
    std::optional<sqlite_db::Statement> update_;
};

} // namespace tidewell::history
