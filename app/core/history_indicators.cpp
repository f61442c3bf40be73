/*
 * Maps the event rows of one source to indicator ids, holding that source's indicators in memory
 * beside their database table. The constructor loads them into `entries_`; `by_identity_` and
 * `by_name_` hold positions in that list, not copies. Lookup goes by identity first and by
 * currency and name second. A change to an indicator has to run in the order unindex, edit, index,
 * save, so that both maps and the table follow it.
 */
#include "app/core/history_indicators.hpp"

#include "app/core/indicator_identity.hpp"
#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell::history {

std::string name_key(std::string_view name) {
    return base::text::case_fold(base::text::trim_view(name));
}

SourceIndicators::SourceIndicators(sqlite_db::Connection& db, std::string source)
    : db_(db)
    , source_(std::move(source)) {
    sqlite_db::Statement all(db_, "SELECT id, identity, calendar_id, name, currency, country "
                                  "FROM indicators WHERE source = ?1");
    all.bind(1, source_);
    while (all.step()) {
        entries_.push_back(
            {all.integer(0), all.text(1), all.text(2), all.text(3), all.text(4), all.text(5)});
        // The maps store the position in `entries_`, which stays right when the list grows and its
        // elements move.
        index(entries_.size() - 1);
    }
}

// Looks up in the same order as find_or_add but changes nothing: a renamed indicator keeps its
// kept name and a missing one is not created.
std::optional<std::int64_t> SourceIndicators::find(const EventRow& row) const {
    auto found = by_identity(identity_in_source(row));
    if (!found) {
        // As find_or_add takes them: a row without the id by the name's indicator that has one,
        // a row with it by the name's indicator that was kept without.
        found = by_name(row, row.indicator_id.empty());
    }
    if (!found) {
        return std::nullopt;
    }
    return entries_[*found].id;
}

std::int64_t SourceIndicators::find_or_add(const EventRow& row) {
    const std::string identity = identity_in_source(row);
    if (const auto found = by_identity(identity)) {
        // An empty country in the row neither counts as a change nor erases a country already
        // kept.
        Entry& entry = entries_[*found];
        // The calendar may rename an indicator it identifies; an indicator may gain a country.
        if (entry.name != row.event || entry.currency != row.currency ||
            (!row.country.empty() && entry.country != row.country)) {
            // unindex finds the map entries through the current identity, currency and name, so it
            // has to run before the edit; afterwards the old name would still lead to this
            // position.
            unindex(*found);
            entry.name = row.event;
            entry.currency = row.currency;
            if (!row.country.empty()) {
                entry.country = row.country;
            }
            index(*found);
            save(*found);
        }
        return entry.id;
    }
    if (row.indicator_id.empty()) {
        // A row without an id borrows the indicator that has one and writes nothing. If two such
        // indicators share the name, by_name gives no value and the row gets an indicator of its
        // own below.
        if (const auto named = by_name(row, true)) {
            return entries_[*named].id;
        }
    } else if (const auto named = by_name(row, false)) {
        // Kept by its name before the calendar's id was seen: the id names it from now on.
        Entry& entry = entries_[*named];
        // The identity is about to be replaced, so the entry leaves the maps under its old one
        // first; the database id stays the same.
        unindex(*named);
        entry.identity = identity;
        entry.calendar_id = row.indicator_id;
        if (!row.country.empty()) {
            entry.country = row.country;
        }
        index(*named);
        save(*named);
        return entry.id;
    }

    // Prepared at the first insert and kept for later ones.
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
    // The id comes from the RETURNING row, so it is read before reset gives that row up and
    // readies the statement for new bindings.
    const std::int64_t id = insert_->integer(0);
    insert_->reset();
    entries_.push_back({id, identity, row.indicator_id, row.event, row.currency, row.country});
    index(entries_.size() - 1);
    return id;
}

std::optional<std::size_t> SourceIndicators::by_identity(const std::string& identity) const {
    const auto found = by_identity_.find(identity);
    if (found == by_identity_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Gives a match only when exactly one indicator of that currency and name fits; `with_id` picks
// between those having a calendar id and those without.
std::optional<std::size_t> SourceIndicators::by_name(const EventRow& row, bool with_id) const {
    const auto found = by_name_.find({row.currency, row.event});
    if (found == by_name_.end()) {
        return std::nullopt;
    }
    std::optional<std::size_t> match;
    for (const std::size_t entry : found->second) {
        if (entries_[entry].calendar_id.empty() != with_id) {
            if (match) {
                // A second fit makes the name ambiguous, and no value is better than an arbitrary
                // one of the two.
                return std::nullopt;
            }
            match = entry;
        }
    }
    return match;
}

void SourceIndicators::index(std::size_t entry) {
    // An identity leads to one position, while a currency and name may lead to several.
    by_identity_[entries_[entry].identity] = entry;
    by_name_[{entries_[entry].currency, entries_[entry].name}].push_back(entry);
}

void SourceIndicators::unindex(std::size_t entry) {
    by_identity_.erase(entries_[entry].identity);
    const auto named = by_name_.find({entries_[entry].currency, entries_[entry].name});
    if (named != by_name_.end()) {
        std::erase(named->second, entry);
        // A name whose last position is gone is dropped, so the map holds no empty lists.
        if (named->second.empty()) {
            by_name_.erase(named);
        }
    }
}

// Writes the whole entry under its id, including the name_key derived again from the name, so the
// entry must be fully edited before the call.
void SourceIndicators::save(std::size_t index) {
    const Entry& entry = entries_[index];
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
