/*
 * Stops a spreadsheet from taking a text cell as a formula: text opening with a formula character
 * gets an apostrophe in front, unless all of it reads as a calendar number. The number check eats
 * a view from the front, and whatever is left over at the end refuses the text.
 */
#include "orrery/csv_cell.hpp"

namespace orrery::csv_cell {
namespace {

constexpr std::string_view formula_starts = "=+-@\t\r";
constexpr std::string_view units = "%KMBTkmbt";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one number from the front of `text`; false when there is none.
bool take_number(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    bool digits = false;
    while (!text.empty()) {
        if (is_digit(text.front())) {
            digits = true;
            text.remove_prefix(1);
        } else if (text.front() == ',' && digits && text.size() > 1 && is_digit(text[1])) {
            // A comma counts only between digits: "1,234" passes, while "1," stops here with the
            // comma left over.
            text.remove_prefix(1);
        } else {
            break;
        }
    }
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        bool decimals = false;
        while (!text.empty() && is_digit(text.front())) {
            decimals = true;
            text.remove_prefix(1);
        }
        // ".5" is a number, "5." is not.
        if (!decimals) {
            return false;
        }
        digits = true;
    }
    if (!digits) {
        return false;
    }
    if (!text.empty() && units.find(text.front()) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    return true;
}

} // namespace

bool is_calendar_number(std::string_view text) {
    if (!take_number(text)) {
        return false;
    }
    if (!text.empty() && text.front() == '|') {
        text.remove_prefix(1);
        if (!take_number(text)) {
            return false;
        }
    }
    // "-1.5%|2K" is used up and passes; "-1+2" leaves "+2", so it gets the apostrophe.
    return text.empty();
}

std::string neutralized(std::string_view text) {
    if (text.empty() || formula_starts.find(text.front()) == std::string_view::npos ||
        is_calendar_number(text)) {
        return std::string(text);
    }
    return "'" + std::string(text);
}

} // namespace orrery::csv_cell
