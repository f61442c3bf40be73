/*
 * Answers searches, facet filters and sort requests over one set of rows without going back to the
 * rows' texts: construction folds the texts and ranks every row under each sortable key, and the
 * queries then work on row indices alone. Indices come out of matching in stored order and go into
 * sort, which leans on that order for rows with equal keys. The per-row vectors and the rankings
 * are all indexed by a row's position, so they hold only while the rows keep their number and
 * order. set_surprises swaps in the same rows with new figures and redoes just what depends on
 * those.
 */
#include "app/window/table/row_catalog.hpp"

#include "app/core/rows/event_filter.hpp"
#include "app/core/rows/shown_values.hpp"
#include "app/core/rows/value_order.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace tidewell::window {
namespace {

using Ranking = RowCatalog::Ranking;

// Dense ranks of the rows by `keys` (one per row): the distinct keys are found by hashing,
// each turned once into what it sorts by (`order_key`), and only those are sorted, so no
// comparison parses or looks anything up.
template <typename Key, typename OrderKey>
Ranking ranking(const std::vector<Key>& keys, OrderKey order_key) {
    std::unordered_map<Key, RowIndex> ids;
    std::vector<Key> distinct;
    // Ids follow first appearance, not order: days 20, 10, 20 get ids 0, 1, 0. Sorting the two
    // distinct days gives id 1 rank 0 and id 0 rank 1, so the rows end with ranks 1, 0, 1 and
    // `top` is 1.
    std::vector<RowIndex> id_of(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto [found, fresh] =
            ids.try_emplace(keys[i], static_cast<RowIndex>(distinct.size()));
        if (fresh) {
            distinct.push_back(keys[i]);
        }
        id_of[i] = found->second;
    }
    using Ordered = decltype(order_key(distinct.front()));
    std::vector<Ordered> ordered;
    ordered.reserve(distinct.size());
    for (const Key& key : distinct) {
        ordered.push_back(order_key(key));
    }
    std::vector<RowIndex> by_order(distinct.size());
    std::iota(by_order.begin(), by_order.end(), RowIndex{0});
    std::sort(by_order.begin(), by_order.end(),
              [&](RowIndex a, RowIndex b) { return ordered[a] < ordered[b]; });
    std::vector<RowIndex> rank_of_id(distinct.size());
    Ranking result;
    for (std::size_t i = 0; i < by_order.size(); ++i) {
        // Different keys can turn into equal order keys; they share a rank, so the unstable sort
        // above can't influence the result. As the order is ascending, "not less" here means
        // equal.
        if (i > 0 && ordered[by_order[i - 1]] < ordered[by_order[i]]) {
            ++result.top;
        }
        rank_of_id[by_order[i]] = result.top;
    }
    result.rank.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        result.rank[i] = rank_of_id[id_of[i]];
    }
    return result;
}

// Dated rows by day, then the rows without a date.
Ranking date_ranking(const std::vector<EventRow>& rows) {
    // The largest value stands for no date and so takes the highest rank. `blanks_last` stays
    // false for this ranking, so a descending sort brings the undated rows to the front.
    constexpr auto undated = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> days(rows.size());
    std::transform(rows.begin(), rows.end(), days.begin(), [](const EventRow& row) {
        return row._date
                   ? std::int64_t{std::chrono::sys_days{*row._date}.time_since_epoch().count()}
                   : undated;
    });
    return ranking(days, [](std::int64_t day) { return day; });
}

// Rows by their surprise, most negative first, then the rows without one.
Ranking surprise_ranking(const std::vector<EventRow>& rows) {
    std::vector<RowIndex> measured;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].surprise) {
            measured.push_back(static_cast<RowIndex>(i));
        }
    }
    std::sort(measured.begin(), measured.end(),
              [&](RowIndex a, RowIndex b) { return *rows[a].surprise < *rows[b].surprise; });
    Ranking result;
    result.blanks_last = true;
    result.rank.resize(rows.size());
    RowIndex rank = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        if (i > 0 && *rows[measured[i - 1]].surprise < *rows[measured[i]].surprise) {
            ++rank;
        }
        result.rank[measured[i]] = rank;
    }
    // Surprises 0.5, none, -1.0, 0.5 give ranks 1, 2, 0, 1 with `top` 2. `top` is set aside for
    // rows without a figure even when there are none, because sort takes that rank to mean blank
    // whenever `blanks_last` is set.
    result.top = measured.empty() ? 0 : rank + 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].surprise) {
            result.rank[i] = result.top;
        }
    }
    return result;
}

Ranking column_ranking(const std::vector<EventRow>& rows, TableColumn column) {
    if (column == TableColumn::surprise) {
        return surprise_ranking(rows);
    }
    if (column == TableColumn::impact) {
        std::vector<std::size_t> levels(rows.size());
        std::transform(rows.begin(), rows.end(), levels.begin(),
                       [](const EventRow& row) { return impact_rank(row.impact); });
        return ranking(levels, [](std::size_t level) { return level; });
    }
    // The shown text; UTF-8 bytes compare in code-point order.
    std::vector<std::string_view> texts(rows.size());
    std::transform(rows.begin(), rows.end(), texts.begin(),
                   [&](const EventRow& row) { return column_shown(row, column); });
    if (column == TableColumn::consensus || column == TableColumn::previous ||
        column == TableColumn::actual) {
        return ranking(texts, [](std::string_view text) { return value_sort_key(text); });
    }
    // "Date" ends here too and is ranked by its shown text; the order by day is the separate
    // "_date" ranking.
    return ranking(texts, [](std::string_view text) { return text; });
}

// Where a sort key's ranking is kept: "_date" first, then the table's columns.
std::optional<std::size_t> ranking_slot(std::string_view sort_key) {
    if (sort_key == "_date") {
        return 0;
    }
    if (const auto column = column_named(sort_key)) {
        // Slot 0 belongs to "_date", so each column sits one past its enum value, the same shift
        // the constructor and set_surprises use.
        return static_cast<std::size_t>(*column) + 1;
    }
    return std::nullopt;
}

} // namespace

std::string sort_key_for_column(std::string_view column) {
    return column == "Date" ? std::string("_date") : std::string(column);
}

std::optional<TableColumn> column_for_sort_key(std::string_view sort_key) {
    return sort_key == "_date" ? TableColumn::date : column_named(sort_key);
}

std::string count_text(std::size_t visible, std::size_t total) {
    return "Showing " + std::to_string(visible) + " of " + std::to_string(total) + " events";
}

RowCatalog::RowCatalog()
    : RowCatalog(std::make_shared<const std::vector<EventRow>>()) {}

// `rows` is copied rather than moved into the delegated call: the two arguments are evaluated in
// no fixed order, and a move could empty the pointer before `*rows` is read for the timings.
RowCatalog::RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows)
    : RowCatalog(rows, std::make_shared<const std::vector<RowTiming>>(row_timings(*rows))) {}

RowCatalog::RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows,
                       std::shared_ptr<const std::vector<RowTiming>> timings)
    : rows_(std::move(rows))
    , timings_(std::move(timings)) {
    const std::vector<EventRow>& all = *rows_;
    field_starts_.reserve(all.size() * SEARCHED_FIELDS + 1);
    impact_levels_.reserve(all.size());
    currency_ids_.reserve(all.size());
    std::unordered_map<std::string, RowIndex> currency_ids;
    for (const EventRow& row : all) {
        for (const std::string_view text : searched_texts(row)) {
            // The start is noted before the text is appended. Each row must yield exactly
            // SEARCHED_FIELDS texts, since matching finds a row by dividing the field number by
            // that count.
            field_starts_.push_back(searched_.size());
            searched_ += base::text::case_fold(text);
            searched_ += '\0';
        }
        impact_levels_.push_back(static_cast<std::uint8_t>(impact_rank(row.impact)));
        // Currencies are numbered as they first appear, and the number is the facet's place in
        // currency_facets_, so the filter can decide once per currency instead of once per row.
        const auto [found, fresh] = currency_ids.try_emplace(
            currency_facet(row.currency), static_cast<RowIndex>(currency_facets_.size()));
        if (fresh) {
            currency_facets_.push_back(found->first);
        }
        currency_ids_.push_back(found->second);
        surprises_.push_back(row.surprise);
    }
    // The closing entry gives the last field an end and the last row a place from which the search
    // can go on.
    field_starts_.push_back(searched_.size());
    rankings_[0] = date_ranking(all);
    for (std::size_t column = 0; column < TABLE_COLUMN_COUNT; ++column) {
        rankings_[column + 1] = column_ranking(all, static_cast<TableColumn>(column));
    }
}

std::vector<RowIndex> RowCatalog::matching(std::string_view folded_query) const {
    std::vector<RowIndex> indices;
    // An empty query has to be answered here: find would also report it at the very end of the
    // text, where no field begins, and the lookup of the next field's start would run past the
    // vector.
    if (folded_query.empty()) {
        indices.resize(size());
        std::iota(indices.begin(), indices.end(), RowIndex{0});
        return indices;
    }
    // One pass over all rows' texts; a hit inside one field takes its row, and the search
    // goes on at the next row.
    const std::string_view text = searched_;
    std::size_t at = text.find(folded_query);
    while (at != std::string_view::npos) {
        // The last field starting at or before the hit. Starts strictly increase, as even an empty
        // text adds its NUL.
        const auto field = std::upper_bound(field_starts_.begin(), field_starts_.end(), at) -
                           field_starts_.begin() - 1;
        const auto row = static_cast<std::size_t>(field) / SEARCHED_FIELDS;
        // The hit must end before the field's NUL. With "abc" and "de" the starts are 0, 4 and 7:
        // "bc" at 1 ends at 3 and counts, while a query holding a NUL could run over the border
        // and is refused.
        if (field_starts_[static_cast<std::size_t>(field) + 1] > at + folded_query.size()) {
            indices.push_back(static_cast<RowIndex>(row));
            // Jumping to the next row's first field lists a row once, however many of its fields
            // match, and keeps the indices ascending.
            at = text.find(folded_query, field_starts_[(row + 1) * SEARCHED_FIELDS]);
        } else {
            // One step only, as the next hit may overlap the refused one.
            at = text.find(folded_query, at + 1);
        }
    }
    return indices;
}

std::vector<RowIndex> RowCatalog::matching(std::string_view folded_query,
                                           const FacetFilter& facets) const {
    std::vector<RowIndex> indices = matching(folded_query);
    if (!facets.impacts && !facets.currencies && !facets.surprise_at_least) {
        return indices;
    }
    // The filter's answer for each impact level (no level last) and each currency, once.
    std::array<bool, IMPACT_CHOICES.size()> impact_kept{};
    for (std::size_t level = 0; level < impact_kept.size(); ++level) {
        // A choice that isn't set lets every level pass; the currencies below start out as true
        // for the same reason.
        impact_kept[level] =
            !facets.impacts || facets.impacts->contains(IMPACT_CHOICES[level].value);
    }
    std::vector<bool> currency_kept(currency_facets_.size(), true);
    if (facets.currencies) {
        for (std::size_t id = 0; id < currency_facets_.size(); ++id) {
            currency_kept[id] = facets.currencies->contains(currency_facets_[id]);
        }
    }
    // Removal keeps the remaining indices in stored order, which sort needs for its ties.
    std::erase_if(indices, [&](RowIndex index) {
        return !impact_kept[impact_levels_[index]] || !currency_kept[currency_ids_[index]] ||
               (facets.surprise_at_least &&
                !surprise_reaches(surprises_[index], *facets.surprise_at_least));
    });
    return indices;
}

// Folded texts, timings, impact levels, currencies and the other rankings are kept as they are, so
// the new rows may differ from the old in their surprises only. References taken from rows()
// earlier last only as long as something else still shares the old vector.
void RowCatalog::set_surprises(std::shared_ptr<const std::vector<EventRow>> rows) {
    rows_ = std::move(rows);
    surprises_.clear();
    surprises_.reserve(rows_->size());
    for (const EventRow& row : *rows_) {
        surprises_.push_back(row.surprise);
    }
    const auto slot = static_cast<std::size_t>(TableColumn::surprise) + 1;
    rankings_[slot] = surprise_ranking(*rows_);
}

void RowCatalog::sort(std::vector<RowIndex>& indices, std::string_view sort_key,
                      bool reverse) const {
    // A key of no column gives every row the same rank: the order stays.
    const auto slot_of_key = ranking_slot(sort_key);
    if (!slot_of_key) {
        return;
    }
    // Ranks are dense, so a counting sort orders by them in linear time; placing the indices
    // in their given order keeps equal keys in that order, ascending and descending alike.
    const Ranking& ranking = rankings_[*slot_of_key];
    const RowIndex top = ranking.top;
    auto slot = [&](RowIndex index) {
        const RowIndex rank = ranking.rank[index];
        if (!reverse || (ranking.blanks_last && rank == top)) {
            return rank;
        }
        // With blanks, ranks 0 to top - 1 are mirrored among themselves: for `top` 2, 0 and 1
        // change places and 2 stays. The blank rank was returned above, so the unsigned
        // subtraction can't go below zero.
        return ranking.blanks_last ? top - 1 - rank : top - rank;
    };
    // There are top + 1 slots, and one more entry because each count is stored one place after its
    // slot.
    std::vector<std::size_t> starts(static_cast<std::size_t>(top) + 2, 0);
    for (RowIndex index : indices) {
        ++starts[slot(index) + 1];
    }
    // Each entry becomes the number of indices in lower slots, which is where its own slot begins.
    // Slots 1, 0, 1 count to 0, 1, 2 and sum to 0, 1, 3, so the three indices land at positions 1,
    // 0 and 2.
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<RowIndex> sorted(indices.size());
    for (RowIndex index : indices) {
        sorted[starts[slot(index)]++] = index;
    }
    indices = std::move(sorted);
}

} // namespace tidewell::window
