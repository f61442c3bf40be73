#pragma once

#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/window/table/table_columns.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::window {

using RowIndex = std::uint32_t;

// The event-row key that a column heading sorts by: "_date" for "Date", the title otherwise
// ("Impact" sorts by the rank of the level: High, Medium, Low, Non-Economic, none).
std::string sort_key_for_column(std::string_view column);
// The column whose heading sorts by `sort_key`; none for a key of no column.
std::optional<TableColumn> column_for_sort_key(std::string_view sort_key);

// "Showing n of m events"
std::string count_text(std::size_t visible, std::size_t total);

// The rows of one fetch together with what searching and ordering them needs, all made when
// the rows arrive: the case-folded searched texts (shown_value) laid end to end, each row's
// clock time and release moment (row_timing), its impact level, currency and surprise as the
// filter reads them, and per sortable key a rank of every row (equal keys, equal rank). Answers
// are those of the plain rule: filter in stored order, then stable sort by the key pair.
// The surprises come later than the rows (set_surprises), and with them their rank.
class RowCatalog {
public:
    RowCatalog();
    explicit RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows);
    // With the rows' timings read already, one per row.
    RowCatalog(std::shared_ptr<const std::vector<EventRow>> rows,
               std::shared_ptr<const std::vector<RowTiming>> timings);

    const std::vector<EventRow>& rows() const { return *rows_; }
    const std::vector<RowTiming>& timings() const { return *timings_; }
    const std::shared_ptr<const std::vector<EventRow>>& shared_rows() const { return rows_; }
    std::size_t size() const { return rows_->size(); }

    // Indices of the rows that contain `folded_query` in a folded searched text (the display
    // values, and the widget's name of a merged row), in stored order; every row for an empty
    // query.
    std::vector<RowIndex> matching(std::string_view folded_query) const;
    // The same, keeping only the rows that pass the impact, currency and surprise filter.
    std::vector<RowIndex> matching(std::string_view folded_query, const FacetFilter& facets) const;

    // Stable sort of `indices` (given in stored order) by the key pair of `sort_key`: rows
    // with a value before rows without, then the value (text by code point, the shown texts
    // of Consensus, Previous and Actual by their number as value_order reads it, dates by time).
    // Descending compares the other way round, so equal keys keep their stored order. Rows
    // without a surprise come last under "Surprise" either way.
    void sort(std::vector<RowIndex>& indices, std::string_view sort_key, bool reverse) const;

    // The same rows, in the same order, now carrying their surprises.
    void set_surprises(std::shared_ptr<const std::vector<EventRow>> rows);

    // Dense ranks of the rows under one key: rank[i] of row i, `top` the highest. With
    // `blanks_last`, `top` is the rank of the rows without a value, which stay last when the
    // order is turned round.
    struct Ranking {
        std::vector<RowIndex> rank;
        RowIndex top = 0;
        bool blanks_last = false;
    };

private:
    static constexpr std::size_t SEARCHED_FIELDS = DISPLAY_COLUMNS.size() + 1;

    std::shared_ptr<const std::vector<EventRow>> rows_;
    std::shared_ptr<const std::vector<RowTiming>> timings_;
    // Every row's folded searched texts, each followed by a NUL; field_starts_ holds where each
    // field begins (SEARCHED_FIELDS per row) and, last, the length of searched_.
    std::string searched_;
    std::vector<std::size_t> field_starts_;
    // impact_rank of each row, and the index of its currency facet in currency_facets_.
    std::vector<std::uint8_t> impact_levels_;
    std::vector<RowIndex> currency_ids_;
    std::vector<std::string> currency_facets_;
    std::vector<std::optional<double>> surprises_;
    // "_date" first, then one per table column in TABLE_COLUMNS order.
    std::array<Ranking, TABLE_COLUMN_COUNT + 1> rankings_;
};

} // namespace tidewell::window
