/*
 * Finds columns by title, picks the text a row shows in a column, and fits the columns to the
 * table's visible width. Titles are matched by position, so TABLE_COLUMNS and TableColumn must
 * keep the same order. Only the columns marked in COLUMN_STRETCHES change width; the others keep
 * their built-in one.
 */
#include "app/window/table_columns.hpp"

#include <algorithm>
#include <numeric>

namespace tidewell::window {

std::optional<TableColumn> column_named(std::string_view title) {
    const auto found = std::find(TABLE_COLUMNS.begin(), TABLE_COLUMNS.end(), title);
    if (found == TABLE_COLUMNS.end()) {
        return std::nullopt;
    }
    // The position of the title doubles as the enum value.
    return static_cast<TableColumn>(std::distance(TABLE_COLUMNS.begin(), found));
}

int table_column(std::string_view title) {
    const auto column = column_named(title);
    return column ? column_index(*column) : -1;
}

// The result points into `row` and is good only while that row stays unchanged.
const std::string* column_value(const EventRow& row, TableColumn column) {
    switch (column) {
    case TableColumn::date:
        return &row.date;
    case TableColumn::time:
        return &row.time;
    case TableColumn::impact:
        return nullptr;
    case TableColumn::event:
        return &row.event;
    case TableColumn::country:
        return &row.country;
    case TableColumn::currency:
        return &row.currency;
    case TableColumn::consensus:
        return &row.consensus;
    case TableColumn::previous:
        return &row.previous;
    case TableColumn::actual:
        return &row.actual;
    case TableColumn::sources:
        return &row.sources;
    }
    return nullptr;
}

std::optional<std::string_view> column_published(const EventRow& row, TableColumn column) {
    const std::string* published = column == TableColumn::actual      ? &row.published_actual
                                   : column == TableColumn::consensus ? &row.published_consensus
                                   : column == TableColumn::previous  ? &row.published_previous
                                                                      : nullptr;
    // An empty text is treated as not published, so that column_shown goes on to the plain value.
    if (published == nullptr || published->empty()) {
        return std::nullopt;
    }
    return *published;
}

std::string_view column_shown(const EventRow& row, TableColumn column) {
    if (const auto published = column_published(row, column)) {
        return *published;
    }
    const std::string* value = column_value(row, column);
    return value == nullptr ? std::string_view() : std::string_view(*value);
}

std::array<int, TABLE_COLUMN_COUNT> column_widths(int available, bool sources_shown) {
    std::array<int, TABLE_COLUMN_COUNT> widths = COLUMN_WIDTHS;
    const int stretching =
        static_cast<int>(std::count(COLUMN_STRETCHES.begin(), COLUMN_STRETCHES.end(), true));
    // A hidden "Sources" is left out of the sum, but its entry in the result keeps its built-in
    // width.
    const int hidden = sources_shown ? 0 : widths[static_cast<std::size_t>(TableColumn::sources)];
    // Above zero there are pixels to hand out, below zero pixels to take back.
    int difference = available - (std::accumulate(widths.begin(), widths.end(), 0) - hidden);
    // Hand out the difference one share at a time so that a column that reaches its minimum
    // leaves the rest of the shrinking to the other one.
    int open = stretching;
    while (difference != 0 && open > 0) {
        const int share = difference / open;
        // Integer division gives 0 when fewer pixels are left than columns are open. A step of one
        // pixel keeps the loop moving: with 1 pixel for two columns, the first gets it and the
        // loop ends.
        const int step = share != 0 ? share : (difference > 0 ? 1 : -1);
        open = 0;
        for (std::size_t i = 0; i < widths.size() && difference != 0; ++i) {
            if (!COLUMN_STRETCHES[i]) {
                continue;
            }
            // Widths of 159 and 134 with a difference of -150 become 84 and 60 in the first round,
            // since 59 is below the minimum. The pixel still to lose comes off the first column in
            // the next round, giving 83.
            const int wanted = std::max(COLUMN_MIN_WIDTH, widths[i] + step);
            difference -= wanted - widths[i];
            widths[i] = wanted;
            // A column at its minimum no longer counts as open. Once none is open the loop ends
            // even if pixels are still to be lost, and the columns are then wider than the table.
            if (wanted > COLUMN_MIN_WIDTH) {
                ++open;
            }
        }
    }
    return widths;
}

bool shows_sources(const std::vector<EventRow>& rows) {
    return std::ranges::any_of(rows, [](const EventRow& row) { return !row.sources.empty(); });
}

} // namespace tidewell::window
