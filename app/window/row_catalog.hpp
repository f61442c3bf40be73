#pragma once

#include "app/core/event_facets.hpp"
#include "app/core/event_row.hpp"
#include "app/core/release_moment.hpp"
#include "app/window/table_columns.hpp"

#include <array>
#include <cstdint>
#include <map>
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

// The rows of one fetch together with what searching and ordering them needs: the case-folded
// display values as shown (shown_value) and each row's clock time and release moment
// (row_timing), made when the rows arrive, and per sort key a rank of every row (equal keys,
// equal rank), made the first time that key is used. Answers are those of the plain rule: filter
// in stored order, then stable sort by the key pair.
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
    // The same, keeping only the rows that pass the impact and currency filter.
    std::vector<RowIndex> matching(std::string_view folded_query, const FacetFilter& facets) const;

    // Stable sort of `indices` (given in stored order) by the key pair of `sort_key`: rows
    // with a value before rows without, then the value (text by code point, the shown texts
    // of Consensus, Previous and Actual by their number as value_order reads it, dates by time).
    // Descending compares the other way round, so equal keys keep their stored order.
    void sort(std::vector<RowIndex>& indices, std::string_view sort_key, bool reverse) const;

private:
    const std::vector<RowIndex>& ranks_for(std::string_view sort_key) const;

    std::shared_ptr<const std::vector<EventRow>> rows_;
    std::shared_ptr<const std::vector<RowTiming>> timings_;
    std::vector<std::array<std::string, DISPLAY_COLUMNS.size() + 1>> folded_; // searched_texts
    mutable std::map<std::string, std::vector<RowIndex>, std::less<>> ranks_;
};

} // namespace tidewell::window
