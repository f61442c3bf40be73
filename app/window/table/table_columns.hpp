#pragma once

#include "app/core/rows/event_row.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::window {

// The table's columns, in their order: the display columns with the narrow "Impact" marker
// column before "Event", then "Sources", shown only for rows merged from both calendars, and
// "Surprise", each row's surprise in standard deviations, shown when the user asks for it.
enum class TableColumn {
    date,
    time,
    impact,
    event,
    country,
    currency,
    consensus,
    previous,
    actual,
    sources,
    surprise
};

inline constexpr std::size_t TABLE_COLUMN_COUNT = 11;

// The columns' titles, in the same order.
inline constexpr std::array<std::string_view, TABLE_COLUMN_COUNT> TABLE_COLUMNS = {
    "Date",      "Time",     "Impact", "Event",   "Country", "Currency",
    "Consensus", "Previous", "Actual", "Sources", "Surprise"};

inline constexpr int COLUMN_MIN_WIDTH = 60;
// Their sum without "Sources" and "Surprise" is about the table's visible width at the window's
// first size (1180 pixels). "Country" never takes more than its width here, which shows names such
// as "United Kingdom" whole; "Event" takes whatever the others leave.
inline constexpr std::array<int, TABLE_COLUMN_COUNT> COLUMN_WIDTHS = {116, 72, 70, 159, 134, 70,
                                                                      84,  76, 70, 170, 84};

// The section of the table a column is shown in.
constexpr int column_index(TableColumn column) {
    return static_cast<int>(column);
}

constexpr std::string_view column_title(TableColumn column) {
    return TABLE_COLUMNS[static_cast<std::size_t>(column)];
}

// The column shown in a section of the table; no value outside the table.
constexpr std::optional<TableColumn> column_at(int section) {
    if (section < 0 || section >= static_cast<int>(TABLE_COLUMN_COUNT)) {
        return std::nullopt;
    }
    return static_cast<TableColumn>(section);
}

// The column a title names; no value for any other title.
std::optional<TableColumn> column_named(std::string_view title);

// The index of a table column by its title; -1 for any other title.
int table_column(std::string_view title);

// The row's text value in a column; nullptr for "Impact", whose level is drawn, for "Sources",
// which names the row's calendars (column_shown), and for "Surprise", a figure (the table
// model writes it).
const std::string* column_value(const EventRow& row, TableColumn column);
// The text as the page published it that stands for the value of Consensus, Previous or
// Actual, when the source gave one; nothing otherwise and for other columns.
std::optional<std::string_view> column_published(const EventRow& row, TableColumn column);
// The text the table shows in a column: the published text when there is one, otherwise the
// value; empty for "Impact" and "Surprise". The same texts as shown_value gives by title.
std::string_view column_shown(const EventRow& row, TableColumn column);

// What the columns need beyond their built-in widths.
struct ColumnRoom {
    bool sources_shown = false;
    bool country_shown = true;
    bool surprise_shown = false;
    // The width the loaded countries' names need; none: the built-in width.
    std::optional<int> country_width;
    // The width each heading needs to show its title beside the sort arrow.
    std::array<int, TABLE_COLUMN_COUNT> heading_widths{};
};

// The column widths for a table whose visible width is `available` pixels: every column its
// built-in width, at least as wide as its heading, "Country" as wide as its names need (never
// wider than built in, never below the minimum), and "Event" the rest, never below the minimum
// either. Hidden columns take no room.
std::array<int, TABLE_COLUMN_COUNT> column_widths(int available, const ColumnRoom& room = {});

// Whether the table shows "Country": no rows are loaded, or one of them names a country.
bool shows_country(const std::vector<EventRow>& rows);

// Whether the table shows "Sources": the rows were merged from both calendars.
bool shows_sources(const std::vector<EventRow>& rows);

} // namespace tidewell::window
