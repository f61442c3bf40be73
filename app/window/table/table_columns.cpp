/*
 * Translates between table columns, their titles and the texts of a row, and works out how wide
 * each column is drawn. Lookup by title relies on the TableColumn values matching the positions in
 * TABLE_COLUMNS, so both must keep the same order. For the text on screen, a published text goes
 * before the row's own value. In the width calculation "Event" is settled last, from what the
 * visible columns leave.
 */
#include "app/window/table/table_columns.hpp"

#include <algorithm>

namespace tidewell::window {

std::optional<TableColumn> column_named(std::string_view title) {
    const auto found = std::find(TABLE_COLUMNS.begin(), TABLE_COLUMNS.end(), title);
    if (found == TABLE_COLUMNS.end()) {
        return std::nullopt;
    }
    // The position is the enum value: "Impact" stands at position 2, which is TableColumn::impact.
    return static_cast<TableColumn>(std::distance(TABLE_COLUMNS.begin(), found));
}

int table_column(std::string_view title) {
    const auto column = column_named(title);
    return column ? column_index(*column) : -1;
}

// The pointer leads into `row` itself, so it must not be kept after the row is changed or
// destroyed.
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
    case TableColumn::surprise:
        return nullptr;
    }
    return nullptr;
}

std::optional<std::string_view> column_published(const EventRow& row, TableColumn column) {
    const std::string* published = column == TableColumn::actual      ? &row.published_actual
                                   : column == TableColumn::consensus ? &row.published_consensus
                                   : column == TableColumn::previous  ? &row.published_previous
                                                                      : nullptr;
    // An empty published text counts as none, which lets column_shown fall back to the value.
    if (published == nullptr || published->empty()) {
        return std::nullopt;
    }
    return *published;
}

std::string_view column_shown(const EventRow& row, TableColumn column) {
    if (const auto published = column_published(row, column)) {
        return *published;
    }
    if (column == TableColumn::sources) {
        return label_of(row.sources);
    }
    const std::string* value = column_value(row, column);
    return value == nullptr ? std::string_view() : std::string_view(*value);
}

std::array<int, TABLE_COLUMN_COUNT> column_widths(int available, const ColumnRoom& room) {
    std::array<int, TABLE_COLUMN_COUNT> widths = COLUMN_WIDTHS;
    constexpr auto country = static_cast<std::size_t>(TableColumn::country);
    if (room.country_width) {
        // Names needing 40 pixels give 60, names needing 200 give 134.
        widths[country] = std::clamp(*room.country_width, COLUMN_MIN_WIDTH, COLUMN_WIDTHS[country]);
    }
    constexpr auto event = static_cast<std::size_t>(TableColumn::event);
    int others = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The heading is applied after the clamp, so "Country" narrowed to 60 still grows to 80 if
        // its heading needs that.
        widths[i] = std::max(widths[i], room.heading_widths[i]);
        const bool hidden =
            (i == static_cast<std::size_t>(TableColumn::sources) && !room.sources_shown) ||
            (i == static_cast<std::size_t>(TableColumn::surprise) && !room.surprise_shown) ||
            (i == country && !room.country_shown);
        if (i != event && !hidden) {
            others += widths[i];
        }
    }
    // With the default room and 1000 pixels the other visible columns take 692, leaving 308 for
    // "Event". With 700 only 8 would be left, so it gets 60 and the columns together are wider
    // than the table.
    widths[event] = std::max({COLUMN_MIN_WIDTH, room.heading_widths[event], available - others});
    return widths;
}

bool shows_country(const std::vector<EventRow>& rows) {
    return rows.empty() ||
           std::ranges::any_of(rows, [](const EventRow& row) { return !row.country.empty(); });
}

// No rows means false here, unlike shows_country, so an empty table hides "Sources".
bool shows_sources(const std::vector<EventRow>& rows) {
    return std::ranges::any_of(
        rows, [](const EventRow& row) { return row.sources != RowSources::single; });
}

} // namespace tidewell::window
