/*
 * Puts an apostrophe before text that a spreadsheet could take for a formula because of its first
 * character. Signed numbers and placeholders begin with the same characters, so neutralized first
 * tests for these and returns them unchanged. The helpers consume a string_view from the front,
 * and text passes only if nothing is left over.
 */
#include "base/csv_cell.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <iterator>

namespace base::csv_cell {
namespace {

constexpr std::string_view formula_starts = "=+-@\t\r";
constexpr std::string_view units = "%KMBTkmbt";

using base::text::is_ascii_digit;

// Reads one number from the front of `text`; false when there is none.
bool take_number(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    bool digits = false;
    while (!text.empty()) {
        if (is_ascii_digit(text.front())) {
            digits = true;
            text.remove_prefix(1);
        } else if (text.front() == ',' && digits && text.size() > 1 && is_ascii_digit(text[1])) {
            // A comma counts only between digits, so "1,234" is read whole while "1," stops before
            // the comma. Group lengths are not checked.
            text.remove_prefix(1);
        } else {
            break;
        }
    }
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        bool decimals = false;
        while (!text.empty() && is_ascii_digit(text.front())) {
            decimals = true;
            text.remove_prefix(1);
        }
        // A point needs a digit after it: "5." is refused, ".5" is accepted.
        if (!decimals) {
            return false;
        }
        digits = true;
    }
    if (!digits) {
        return false;
    }
    // At most one unit letter is taken, so "-1.5M" is used up but "-1.5MM" leaves an "M" for the
    // caller to refuse.
    if (!text.empty() && units.find(text.front()) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    return true;
}

// A number in exponent form: sign, digits with an optional point, then "e" or "E", a sign
// and digits ("-1e-05", "-1.23457e+06").
bool is_exponent_number(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) {
        return false;
    }
    std::string_view mantissa = text.substr(0, e);
    std::string_view exponent = text.substr(e + 1);
    // Without a point, the whole mantissa lands in `whole`. "-1.5e-05" splits into "1", "5" and
    // the exponent "-05".
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const auto all_digits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), is_ascii_digit);
    };
    if (whole.empty() && fraction.empty()) {
        return false;
    }
    // A second point ends up in `fraction` and fails the digit test there.
    if (!all_digits(whole) || !all_digits(fraction) ||
        (point != std::string_view::npos && fraction.empty())) {
        return false;
    }
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        exponent.remove_prefix(1);
    }
    return !exponent.empty() && all_digits(exponent);
}

// A placeholder for no value, such as "-", "--" or an em dash: ASCII punctuation and the
// Unicode dashes only, so no digit, letter, blank or control character.
bool is_placeholder(std::string_view text) {
    static constexpr std::string_view dashes[] = {"\u2010", "\u2011", "\u2012", "\u2013",
                                                  "\u2014", "\u2015", "\u2212"};
    while (!text.empty()) {
        const char c = text.front();
        // Bytes of multi-byte characters fail this range test whether char is signed or not, and
        // go on to the dash list.
        if (c > ' ' && c < 0x7f && !is_ascii_digit(c) && !base::text::is_ascii_letter(c)) {
            text.remove_prefix(1);
            continue;
        }
        const auto dash = std::find_if(std::begin(dashes), std::end(dashes),
                                       [text](std::string_view d) { return text.starts_with(d); });
        if (dash == std::end(dashes)) {
            return false;
        }
        // Removes all bytes of the dash, so the next round starts at a character boundary.
        text.remove_prefix(dash->size());
    }
    return true;
}

} // namespace

bool is_calendar_number(std::string_view text) {
    if (!take_number(text)) {
        return false;
    }
    // Two numbers joined by a bar also count: "-0.3|50" is read as "-0.3", then "50".
    if (!text.empty() && text.front() == '|') {
        text.remove_prefix(1);
        if (!take_number(text)) {
            return false;
        }
    }
    return text.empty();
}

std::string neutralized(std::string_view text) {
    // "-5%" stays as it is. "-5+A1" leaves "+A1" after the number, fails the other two tests as
    // well and becomes "'-5+A1".
    if (text.empty() || formula_starts.find(text.front()) == std::string_view::npos ||
        is_calendar_number(text) || is_exponent_number(text) || is_placeholder(text)) {
        return std::string(text);
    }
    return "'" + std::string(text);
}

} // namespace base::csv_cell
