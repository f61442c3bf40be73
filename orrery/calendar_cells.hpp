#pragma once

#include "base/html/document.hpp"
#include "base/html/subtree_index.hpp"
#include "orrery/calendar_record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orrery::calendar_parser {

enum class CellKind { Event, Date, Time, Currency, Actual, Forecast, Previous, Other };

// A number cell read: its value, and the console line of a failed reading.
struct CellNumber {
    RecordNumber value = 0LL;
    std::optional<std::string> failure;
};

// What the row reader needs of the cells of one calendar table. A row reads every cell inside
// it, those of tables nested in its cells too, so a cell is read by each row around it: when
// rows hold rows, each fact is found once per cell and then looked up. Otherwise each cell is
// read once, and its facts are worked out as read rather than kept for the whole page.
class CalendarCells {
public:
    explicit CalendarCells(const base::html::Element& table);

    // The table's rows, each with its cells (those of tables inside it too), in document order.
    const base::html::Element::Nested& rows() const { return index_.groups(); }

    struct Cell {
        CellKind kind;
        std::string_view text; // stripped
    };
    // Cells are told apart by words in their lower-cased markup. Until the row's name is set, a
    // cell mentioning "event" names it; later ones are classified by the other words.
    Cell read(const base::html::Element& cell, bool name_is_set) const;
    // The cell's text with the weekday moved to the front. Valid until the next call (and for
    // the cells' life when rows nest).
    const std::string& date(const base::html::Element& cell);
    // Valid until the next call (and for the cells' life when rows nest).
    const CellNumber& number(const base::html::Element& cell);
    // The level of an impact cell, "" for other cells.
    std::string_view impact(const base::html::Element& cell);
    // The beat/miss mark of an actual cell.
    std::string_view outcome(const base::html::Element& cell);

private:
    base::html::SubtreeIndex index_;
    std::unordered_map<const void*, std::string> dates_;
    // Whether rows hold rows, so that facts are kept for the cells read again.
    bool keeps_facts_;
    std::unordered_map<const void*, CellNumber> numbers_;
    CellNumber last_number_;
    std::string last_date_;
    std::unordered_map<const void*, std::string_view> impacts_;
    std::unordered_map<const void*, std::string_view> outcomes_;
};

} // namespace orrery::calendar_parser
