/*
 * Holds rows of cells under named columns and writes them as CSV. `add_row` admits only rows as
 * long as the column list, and the other methods index cells relying on that. For output each cell
 * becomes text in its column's number style, then is quoted where needed.
 */
#include "orrery/record_table.hpp"

#include "orrery/calendar_numbers.hpp"
#include "base/csv_cell.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace orrery {
namespace {

void append_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// A column that holds a floating-point number anywhere writes all its numbers that way.
bool is_floating_column(const std::vector<std::vector<TableCell>>& rows, std::size_t column) {
    return std::any_of(rows.begin(), rows.end(), [column](const auto& row) {
        return std::holds_alternative<double>(row[column]);
    });
}

// An empty cell gives an empty field. Only text is neutralized, so a negative number cell keeps
// its bare minus sign. In a column holding 1 and 2.5, the 1 is also written through `float_repr`.
std::string cell_text(const TableCell& cell, bool floating_column) {
    struct Visitor {
        bool floating;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const {
            return base::csv_cell::neutralized(text);
        }
        std::string operator()(long long number) const {
            return floating ? calendar_numbers::float_repr(static_cast<double>(number))
                            : std::to_string(number);
        }
        std::string operator()(double number) const { return calendar_numbers::float_repr(number); }
    };
    return std::visit(Visitor{floating_column}, cell);
}

} // namespace

RecordTable::RecordTable(std::vector<std::string> columns)
    : columns_(std::move(columns)) {}

void RecordTable::add_row(std::vector<TableCell> row) {
    // Checked before anything is stored, so a refused row leaves the table as it was.
    if (row.size() != columns_.size()) {
        throw std::invalid_argument("a table row has " + std::to_string(row.size()) +
                                    " values for " + std::to_string(columns_.size()) + " columns");
    }
    rows_.push_back(std::move(row));
}

std::vector<TableCell> RecordTable::column(const std::string& name) const {
    // When a name occurs twice, the first column is returned.
    const auto found = std::find(columns_.begin(), columns_.end(), name);
    if (found == columns_.end()) {
        throw std::out_of_range("no column named " + name);
    }
    const auto index = static_cast<std::size_t>(found - columns_.begin());
    std::vector<TableCell> values;
    values.reserve(rows_.size());
    for (const auto& row : rows_) {
        values.push_back(row[index]);
    }
    return values;
}

std::string RecordTable::to_csv() const {
    std::string out;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        // Neutralized first, quoted second, so that whatever the first step adds ends up inside
        // the quotes.
        append_field(out, base::csv_cell::neutralized(columns_[i]));
    }
    out += '\n';
    // Settled once per column: asking again for each cell would scan all the rows every time.
    std::vector<bool> floating(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        floating[i] = is_floating_column(rows_, i);
    }
    for (const auto& row : rows_) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            append_field(out, cell_text(row[i], floating[i]));
        }
        out += '\n';
    }
    return out;
}

void RecordTable::save_csv(const std::filesystem::path& path) const {
    // The text is complete before the file is opened, because opening empties an existing file.
    const std::string content = to_csv();
    // Binary mode keeps the line ends as written on every platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("cannot create " + path.string());
    }
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a late write error shows in the check below; the file may
    // then be left incomplete.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace orrery
