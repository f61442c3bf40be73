/*
 * Converts between decimal text and doubles by fixed rules on top of std::from_chars and
 * std::to_chars. Reading first checks the trimmed text against a grammar, which also splits it
 * into parts; those parts later supply the sign and, when the number lies outside the double
 * range, tell an overflow from an underflow. Writing takes the shortest digits that read back as
 * the same value and lays them out in fixed or scientific form. No state is kept between calls.
 */
#include "orrery/calendar_numbers.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orrery::calendar_numbers {
namespace {

using base::text::is_ascii_digit;

// The digit fields are views into the text given to decimal_shape and must not outlive it.
struct DecimalShape {
    bool negative = false;
    std::string_view integer_digits;
    std::string_view fraction_digits;
    long long exponent = 0;
    bool has_exponent = false;
};

// Validates the grammar; from_chars does the rounding afterwards.
std::optional<DecimalShape> decimal_shape(std::string_view text) {
    DecimalShape shape;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        shape.negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t integer_begin = pos;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        ++pos;
    }
    shape.integer_digits = text.substr(integer_begin, pos - integer_begin);
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fraction_begin = ++pos;
        while (pos < text.size() && is_ascii_digit(text[pos])) {
            ++pos;
        }
        shape.fraction_digits = text.substr(fraction_begin, pos - fraction_begin);
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass while ".", "-" and
    // "e5" fail.
    if (shape.integer_digits.empty() && shape.fraction_digits.empty()) {
        return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool exponent_negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            exponent_negative = text[pos] == '-';
            ++pos;
        }
        const std::size_t exponent_begin = pos;
        long long exponent = 0;
        while (pos < text.size() && is_ascii_digit(text[pos])) {
            // Saturate: any exponent this large already over- or underflows.
            exponent = std::min(exponent * 10 + (text[pos] - '0'), 100'000'000LL);
            ++pos;
        }
        if (pos == exponent_begin) {
            return std::nullopt;
        }
        shape.exponent = exponent_negative ? -exponent : exponent;
        shape.has_exponent = true;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return shape;
}

// Decimal exponent of the leading significant digit, or nullopt when every digit is zero.
std::optional<long long> leading_digit_exponent(const DecimalShape& shape) {
    const std::size_t first_integer = shape.integer_digits.find_first_not_of('0');
    if (first_integer != std::string_view::npos) {
        // For "250e1" the three integer digits give 2, and the exponent 1 makes it 3: the value is
        // 2.5 times 10 to the third.
        return static_cast<long long>(shape.integer_digits.size() - first_integer) - 1 +
               shape.exponent;
    }
    const std::size_t first_fraction = shape.fraction_digits.find_first_not_of('0');
    if (first_fraction != std::string_view::npos) {
        // For "0.004" two zeros precede the 4, which gives -3.
        return -static_cast<long long>(first_fraction) - 1 + shape.exponent;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> read_decimal(std::string_view text) {
    const std::string_view trimmed = base::text::trim_view(text);
    // The grammar runs first because from_chars would accept "inf" and "nan". It also proves that
    // the text is not empty, which the front() calls below rely on.
    const auto shape = decimal_shape(trimmed);
    if (!shape) {
        return std::nullopt;
    }
    // from_chars takes no leading "+"; it reads "-" itself.
    const std::string_view unsigned_text =
        trimmed.front() == '+' || trimmed.front() == '-' ? trimmed.substr(1) : trimmed;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
    // On a range error from_chars leaves value untouched, so the leading digit decides: "1e400"
    // has exponent 400 and becomes infinity, "1e-400" has -400 and becomes 0.0.
    if (error == std::errc::result_out_of_range) {
        const auto magnitude = leading_digit_exponent(*shape);
        value = magnitude && *magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{} || end != unsigned_text.data() + unsigned_text.size()) {
        return std::nullopt;
    }
    // The sign was cut off above and is put back here, which also turns a negative underflow into
    // -0.0.
    return shape->negative ? -value : value;
}

std::string float_repr(double value) {
    // NaN and the infinities go first because their text has no exponent to split at.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // Shortest round-trip digits in scientific form, e.g. "-2.15e+02", then laid out again.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e_pos = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e_pos);
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e_pos + 1);
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);

    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    // Without the point only the significant digits remain, and exponent tells how far the first
    // one stands from the units: 215.0 gives "215" and 2.
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }

    if (exponent < -4 || exponent >= 16) {
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // A one-digit exponent gets a leading zero, so 0.000015 comes out as "1.5e-05".
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        // 0.0015 has the digits "15" and exponent -3, so two zeros go before them.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // With exponent 2, three digits belong before the point: "215" fills them and gets ".0", a
    // lone "2" is padded to "200.0", and "2155" is split into "215.5".
    const auto integer_count = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integer_count) {
        out += digits;
        out.append(integer_count - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, integer_count);
        out += '.';
        out.append(digits, integer_count);
    }
    return out;
}

} // namespace orrery::calendar_numbers
