/*
 * Answers which rows of one fetch match a search and filter, and in what order they stand, working
 * on row indices so that the rows themselves are never moved. The constructor folds the searchable
 * texts once, and matching() scans those. sort() turns a sort key into one rank per row through
 * ranks_for(), which keeps the ranks for later sorts, and then orders the indices by rank.
 * folded_, timings_ and each rank list run parallel to rows_, so one index serves them all.
 */
#include "app/window/row_catalog.hpp"

#include "app/core/event_filter.hpp"
#include "app/core/shown_values.hpp"
#include "app/core/value_order.hpp"
#include "app/window/table_columns.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <numeric>

namespace tidewell::window {
namespace {

// Sorts the indices, then walks them and raises the rank only where a neighbour is strictly
// greater, so equal rows share a rank and no rank is skipped. Values 5, 3, 5, 9 give ranks 1, 0,
// 1, 2. `less` must be a strict weak ordering over row indices.
template <typename Less>
std::vector<RowIndex> dense_ranks(std::size_t count, Less less) {
    std::vector<RowIndex> order(count);
    std::iota(order.begin(), order.end(), RowIndex{0});
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<RowIndex> ranks(count);
    RowIndex rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i])) {
            ++rank;
        }
        ranks[order[i]] = rank;
    }
    return ranks;
}

// Dated rows come first and undated ones share the last rank; comparing the optionals directly
// would put the undated first. For 2 March, none, 1 March the ranks are 1, 2, 0.
std::vector<RowIndex> date_ranks(const std::vector<EventRow>& rows) {
    return dense_ranks(rows.size(), [&](RowIndex a, RowIndex b) {
        const auto& left = rows[a]._date;
        const auto& right = rows[b]._date;
        if (left.has_value() != right.has_value()) {
            return left.has_value();
        }
        return left.has_value() && *left < *right;
    });
}

// A key of no column gives every row the same rank.
std::vector<RowIndex> column_ranks(const std::vector<EventRow>& rows,
                                   std::optional<TableColumn> column) {
    if (!column) {
        return std::vector<RowIndex>(rows.size(), 0);
    }
    switch (*column) {
    case TableColumn::impact: {
        std::vector<std::size_t> levels(rows.size());
        std::transform(rows.begin(), rows.end(), levels.begin(),
                       [](const EventRow& row) { return impact_rank(row.impact); });
        return dense_ranks(rows.size(),
                           [&](RowIndex a, RowIndex b) { return levels[a] < levels[b]; });
    }
    case TableColumn::consensus:
    case TableColumn::previous:
    case TableColumn::actual: {
        std::vector<ValueSortKey> keys(rows.size());
        std::transform(rows.begin(), rows.end(), keys.begin(), [&](const EventRow& row) {
            return value_sort_key(column_shown(row, *column));
        });
        return dense_ranks(rows.size(), [&](RowIndex a, RowIndex b) { return keys[a] < keys[b]; });
    }
    default:
        break;
    }
    // The shown text, compared as UTF-8 bytes, which is code-point order; looked up once per row
    // rather than twice per comparison.
    std::vector<std::string_view> keys(rows.size());
    std::transform(rows.begin(), rows.end(), keys.begin(),
                   [&](const EventRow& row) { return column_shown(row, *column); });
    return dense_ranks(rows.size(), [&](RowIndex a, RowIndex b) { return keys[a] < keys[b]; });
}

} // namespace

// Keeps the Date heading sorting by the row's date itself instead of by its displayed text.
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

// `rows` is copied, not moved, into the other constructor: the arguments are evaluated in no fixed
// order, and a move could empty the pointer before *rows is read. It must not be null.
RowCatalog::RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows)
    : RowCatalog(rows, std::make_shared<const std::vector<RowTiming>>(row_timings(*rows))) {}

RowCatalog::RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows,
                       std::shared_ptr<const std::vector<RowTiming>> timings)
    : rows_(std::move(rows))
    , timings_(std::move(timings)) {
    // Reads rows_, because the parameter `rows` has been moved from.
    folded_.reserve(rows_->size());
    for (const EventRow& row : *rows_) {
        auto& folded = folded_.emplace_back();
        const auto texts = searched_texts(row);
        for (std::size_t at = 0; at < texts.size(); ++at) {
            folded[at] = base::text::case_fold(texts[at]);
        }
    }
}

// The caller must pass a query that is already case-folded, as it is compared byte for byte with
// folded text. Each text is searched separately, so a match cannot span two of them.
std::vector<RowIndex> RowCatalog::matching(std::string_view folded_query) const {
    std::vector<RowIndex> indices;
    indices.reserve(folded_.size());
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const bool visible =
            folded_query.empty() ||
            std::any_of(folded_[i].begin(), folded_[i].end(), [&](const std::string& value) {
                return value.find(folded_query) != std::string::npos;
            });
        if (visible) {
            indices.push_back(static_cast<RowIndex>(i));
        }
    }
    return indices;
}

std::vector<RowIndex> RowCatalog::matching(std::string_view folded_query,
                                           const FacetFilter& facets) const {
    std::vector<RowIndex> indices = matching(folded_query);
    if (facets.impacts || facets.currencies) {
        // Runs after the text search, so only its matches are tested; erase_if keeps them in
        // stored order, which sort() relies on.
        std::erase_if(indices,
                      [&](RowIndex index) { return !passes_facets((*rows_)[index], facets); });
    }
    return indices;
}

void RowCatalog::sort(std::vector<RowIndex>& indices, std::string_view sort_key,
                      bool reverse) const {
    // Ranks are dense, so a counting sort orders by them in linear time; placing the indices
    // in their given order keeps equal keys in that order, ascending and descending alike.
    const std::vector<RowIndex>& ranks = ranks_for(sort_key);
    // The maximum is taken over all rows, not just `indices`, so a filtered subset merely leaves
    // some slots empty. The check is needed because max_element on an empty list gives end().
    const RowIndex top = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
    auto slot = [&](RowIndex index) { return reverse ? top - ranks[index] : ranks[index]; };
    // Counts go one place to the right, so the running sum turns them into start positions. With
    // ranks 1, 0, 1, 2 and all four rows, starts becomes 0, 1, 3, 4 and the result is 1, 0, 2, 3.
    // Reversed it is 3, 0, 2, 1: rows 0 and 2 tie and keep their order both ways.
    std::vector<std::size_t> starts(static_cast<std::size_t>(top) + 2, 0);
    for (RowIndex index : indices) {
        ++starts[slot(index) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<RowIndex> sorted(indices.size());
    for (RowIndex index : indices) {
        sorted[starts[slot(index)]++] = index;
    }
    indices = std::move(sorted);
}

// Ranks never go stale because the rows are const. The returned reference stays valid when other
// keys are added, as std::map does not move its elements.
const std::vector<RowIndex>& RowCatalog::ranks_for(std::string_view sort_key) const {
    if (auto found = ranks_.find(sort_key); found != ranks_.end()) {
        return found->second;
    }
    // "_date" orders by the hidden date; a column's title by what the column shows.
    std::vector<RowIndex> ranks =
        sort_key == "_date" ? date_ranks(*rows_) : column_ranks(*rows_, column_named(sort_key));
    return ranks_.emplace(std::string(sort_key), std::move(ranks)).first->second;
}

} // namespace tidewell::window
