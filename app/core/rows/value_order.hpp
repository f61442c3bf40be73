#pragma once

#include <optional>
#include <string_view>

// The order of value columns (Consensus, Previous, Actual): by the number a text stands for.
namespace tidewell {

// The number a value text stands for: an optional "<" or ">", a sign, digits with thousands
// commas and an optional point and exponent, then at most one "%" or magnitude letter K, M, B,
// T (either case; applied: "215K" is 215000). Of two values joined by "|" the first counts.
// White space around is ignored. No value for anything else.
std::optional<double> value_number(std::string_view text);

// Value texts in ascending order: empty text first, then numbers by their value (equal values
// by their text), then the texts that are not numbers, by code point.
struct ValueSortKey {
    enum class Kind { empty, number, text };
    Kind kind;
    double number = 0.0;
    std::string_view text;

    friend bool operator<(const ValueSortKey& a, const ValueSortKey& b);
};

// The key of `text`, which it refers to.
ValueSortKey value_sort_key(std::string_view text);

bool value_text_less(std::string_view a, std::string_view b);

// Whether a column holds values ordered this way: "Consensus", "Previous" and "Actual".
bool is_value_column(std::string_view column);

} // namespace tidewell
