#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace orrery {

// One value of a table: no value, text, a whole number or a floating-point number.
using TableCell = std::variant<std::monostate, std::string, long long, double>;

// A table with named columns, the table form of the client's results. Its CSV form has a header
// line, no row numbers, commas between fields, double quotes only around fields that need them,
// an empty field for no value and LF line ends. A column of whole numbers only is written as
// whole numbers; a column that mixes whole and floating-point numbers is written in
// floating-point form throughout (0 becomes 0.0). Library-only: the app and tidewell-cli use
// the records form and write their own CSV (see forex_factory.hpp).
class RecordTable {
public:
    RecordTable() = default;
    explicit RecordTable(std::vector<std::string> columns);

    // Throws std::invalid_argument when the row's width differs from the column count.
    void add_row(std::vector<TableCell> row);

    const std::vector<std::string>& columns() const { return columns_; }
    const std::vector<std::vector<TableCell>>& rows() const { return rows_; }
    std::size_t row_count() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // The values of one column, top to bottom. Throws std::out_of_range for an unknown name.
    std::vector<TableCell> column(const std::string& name) const;

    std::string to_csv() const;
    // Writes the CSV form to `path`, replacing an existing file. Throws std::runtime_error when
    // the file cannot be written.
    void save_csv(const std::filesystem::path& path) const;

    friend bool operator==(const RecordTable&, const RecordTable&) = default;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<TableCell>> rows_;
};

} // namespace orrery
