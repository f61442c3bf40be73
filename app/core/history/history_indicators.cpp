#include "app/core/history/history_indicators.hpp"

#include "app/core/rows/indicator_identity.hpp"
#include "base/text/text.hpp"

namespace tidewell::history {
namespace {

// Both look-ups go through an index: (source, identity) is unique, and name_key is indexed
// (the unary + keeps the planner off the source column, which every indicator of a source shares).
constexpr const char* BY_IDENTITY = "SELECT id, identity, calendar_id, name, currency, country "
                                    "FROM indicators WHERE source = ?1 AND identity = ?2";
constexpr const char* BY_NAME = "SELECT id, identity, calendar_id, name, currency, country "
                                "FROM indicators WHERE name_key = ?1 AND +source = ?2 "
                                "AND currency = ?3 AND name = ?4 AND (calendar_id = '') = ?5 "
                                "LIMIT 2";

} // namespace

std::string name_key(std::string_view name) {
    return base::text::case_fold(base::text::trim_view(name));
}

SourceIndicators::SourceIndicators(sqlite_db::Connection& db, std::string source)
    : db_(db)
    , source_(std::move(source))
    , identity_query_(db, BY_IDENTITY)
    , name_query_(db, BY_NAME) {}

std::optional<std::int64_t> SourceIndicators::find(const EventRow& row) {
    auto found = by_identity(identity_in_source(row));
    if (!found) {
        // As find_or_add takes them: a row without the id by the name's indicator that has one,
        // a row with it by the name's indicator that was kept without.
        found = by_name(row, row.indicator_id.empty());
    }
    if (!found) {
        return std::nullopt;
    }
    return found->id;
}

std::int64_t SourceIndicators::find_or_add(const EventRow& row) {
    const std::string identity = identity_in_source(row);
    if (auto found = by_identity(identity)) {
        // The calendar may rename an indicator it identifies; an indicator may gain a country.
        if (found->name != row.event || found->currency != row.currency ||
            (!row.country.empty() && found->country != row.country)) {
            found->name = row.event;
            found->currency = row.currency;
            if (!row.country.empty()) {
                found->country = row.country;
            }
            save(*found, identity);
        }
        return found->id;
    }
    if (row.indicator_id.empty()) {
        if (const auto named = by_name(row, true)) {
            return named->id;
        }
    } else if (auto named = by_name(row, false)) {
        // Kept by its name before the calendar's id was seen: the id names it from now on.
        const std::string identity_before = named->identity;
        named->identity = identity;
        named->calendar_id = row.indicator_id;
        if (!row.country.empty()) {
            named->country = row.country;
        }
        save(*named, identity_before);
        return named->id;
    }

    if (!insert_) {
        insert_.emplace(db_, "INSERT INTO indicators (source, identity, calendar_id, name, "
                             "name_key, currency, country) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                             "RETURNING id");
    }
    insert_->bind(1, source_)
        .bind(2, identity)
        .bind(3, row.indicator_id)
        .bind(4, row.event)
        .bind(5, name_key(row.event))
        .bind(6, row.currency)
        .bind(7, row.country);
    insert_->step();
    const std::int64_t id = insert_->integer(0);
    insert_->reset();
    met_.insert_or_assign(
        identity, Entry{id, identity, row.indicator_id, row.event, row.currency, row.country});
    return id;
}

std::optional<SourceIndicators::Entry> SourceIndicators::by_identity(const std::string& identity) {
    if (const auto known = met_.find(identity); known != met_.end()) {
        return known->second;
    }
    identity_query_.bind(1, source_).bind(2, identity);
    std::optional<Entry> found;
    if (identity_query_.step()) {
        found = Entry{identity_query_.integer(0), identity_query_.text(1), identity_query_.text(2),
                      identity_query_.text(3),    identity_query_.text(4), identity_query_.text(5)};
    }
    identity_query_.reset();
    if (found) {
        met_.emplace(identity, *found);
    }
    return found;
}

std::optional<SourceIndicators::Entry> SourceIndicators::by_name(const EventRow& row,
                                                                 bool with_id) {
    name_query_.bind(1, name_key(row.event))
        .bind(2, source_)
        .bind(3, row.currency)
        .bind(4, row.event)
        .bind(5, !with_id);
    std::optional<Entry> match;
    int found = 0;
    while (name_query_.step()) {
        ++found;
        match = Entry{name_query_.integer(0), name_query_.text(1), name_query_.text(2),
                      name_query_.text(3),    name_query_.text(4), name_query_.text(5)};
    }
    name_query_.reset();
    // Two of them: the name alone does not say which.
    return found == 1 ? match : std::nullopt;
}

void SourceIndicators::save(const Entry& entry, const std::string& identity_before) {
    met_.erase(identity_before);
    met_.insert_or_assign(entry.identity, entry);
    if (!update_) {
        update_.emplace(db_, "UPDATE indicators SET identity = ?2, calendar_id = ?3, name = ?4, "
                             "name_key = ?5, currency = ?6, country = ?7 WHERE id = ?1");
    }
    update_->bind(1, entry.id)
        .bind(2, entry.identity)
        .bind(3, entry.calendar_id)
        .bind(4, entry.name)
        .bind(5, name_key(entry.name))
        .bind(6, entry.currency)
        .bind(7, entry.country);
    update_->run();
}

} // namespace tidewell::history
