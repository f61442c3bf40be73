/*
 * Turns value texts into numbers and orders them by a key. value_sort_key tries value_number and
 * falls back to a text key when that gives nothing; operator< then compares kind, number and text
 * in turn. The keys hold views, so the texts must outlive them.
 */
#include "app/core/rows/value_order.hpp"

#include "base/text/text.hpp"
#include "orrery/calendar_numbers.hpp"

#include <string>

namespace tidewell {
namespace {

using base::text::is_ascii_digit;

// The factor of a trailing magnitude letter, 1 for "%", none for any other last character.
std::optional<double> suffix_scale(char c) {
    switch (c) {
    case '%':
        return 1.0;
    case 'K':
    case 'k':
        return 1e3;
    case 'M':
    case 'm':
        return 1e6;
    case 'B':
    case 'b':
        return 1e9;
    case 'T':
    case 't':
        return 1e12;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<double> value_number(std::string_view text) {
    std::string_view rest = base::text::trim_view(text);
    if (const auto bar = rest.find('|'); bar != std::string_view::npos) {
        rest = rest.substr(0, bar);
    }
    if (!rest.empty() && (rest.front() == '<' || rest.front() == '>')) {
        rest.remove_prefix(1);
    }
    std::string number;
    constexpr std::string_view minus_sign = "\u2212";
    // The Unicode minus takes several bytes, so it is matched as a string and becomes an ASCII
    // "-"; an ASCII sign is copied by the loop below.
    if (rest.starts_with(minus_sign)) {
        number = "-";
        rest.remove_prefix(minus_sign.size());
    }
    double scale = 1.0;
    if (!rest.empty()) {
        if (const auto factor = suffix_scale(rest.back())) {
            scale = *factor;
            rest.remove_suffix(1);
        }
    }
    // Thousands commas: a digit before, exactly three digits after.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != ',') {
            number += rest[i];
            continue;
        }
        // The i + 3 bound is tested before the digits are read. "1,234,567" passes at both commas,
        // which are dropped, while "1,23" and "1,2345" give no value.
        const bool grouped = i > 0 && is_ascii_digit(rest[i - 1]) && i + 3 < rest.size() &&
                             is_ascii_digit(rest[i + 1]) && is_ascii_digit(rest[i + 2]) &&
                             is_ascii_digit(rest[i + 3]) &&
                             (i + 4 == rest.size() || !is_ascii_digit(rest[i + 4]));
        if (!grouped) {
            return std::nullopt;
        }
    }
    const auto value = orrery::calendar_numbers::read_decimal(number);
    if (!value) {
        return std::nullopt;
    }
    // "1,250K" arrives here as 1250 with scale 1000 and gives 1250000.
    return *value * scale;
}

ValueSortKey value_sort_key(std::string_view text) {
    if (text.empty()) {
        return {ValueSortKey::Kind::empty, 0.0, text};
    }
    if (const auto number = value_number(text)) {
        return {ValueSortKey::Kind::number, *number, text};
    }
    return {ValueSortKey::Kind::text, 0.0, text};
}

// Kinds compare in the order of their enumerators. Numbers of equal value, such as "1K" and
// "1000", go on to the text comparison, which puts "1000" first.
bool operator<(const ValueSortKey& a, const ValueSortKey& b) {
    if (a.kind != b.kind) {
        return a.kind < b.kind;
    }
    if (a.kind == ValueSortKey::Kind::number && a.number != b.number) {
        return a.number < b.number;
    }
    return a.text < b.text;
}

bool value_text_less(std::string_view a, std::string_view b) {
    return value_sort_key(a) < value_sort_key(b);
}

bool is_value_column(std::string_view column) {
    return column == "Consensus" || column == "Previous" || column == "Actual";
}

} // namespace tidewell
