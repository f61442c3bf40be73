/*
 * Reads calendar dates from text and turns raw record values into display text. parse_date tries a
 * list of formats through parse_date_with_format, whose recursive matcher fills in year, month and
 * day; _orrery_date builds a full date text from a short one and uses the same matcher. Checking
 * that the day exists is left until the whole text has matched.
 */
#include "app/core/rows/date_parsing.hpp"

#include "base/month_names.hpp"
#include "base/text/text.hpp"

#include <charconv>
#include <string>

namespace tidewell {
namespace {

using base::text::ascii_lower;
using base::text::is_ascii_digit;

// The zeros stand for parts the format did not read; a date with month or day 0 is later refused
// by ok().
struct Fields {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

// Matches text[pos..] against format[fpos..]. %m and %d take one or two digits; when both
// lengths would fit, the two-digit reading is tried first and the one-digit reading after it,
// so a format without separators ("%Y%m%d") still finds the reading that consumes the text.
bool match_from(std::string_view text, std::size_t pos, std::string_view format, std::size_t fpos,
                Fields& fields) {
    // Text and format must end together, so anything left over in the text is a mismatch.
    if (fpos == format.size()) {
        return pos == text.size();
    }
    // Any other character must match itself, and so must a lone % at the end of the format.
    if (format[fpos] != '%' || fpos + 1 == format.size()) {
        return pos < text.size() && text[pos] == format[fpos] &&
               match_from(text, pos + 1, format, fpos + 1, fields);
    }
    const char directive = format[fpos + 1];
    const std::size_t next = fpos + 2;
    const std::string_view rest = text.substr(pos);
    switch (directive) {
    case 'Y': {
        if (rest.size() < 4 || !is_ascii_digit(rest[0]) || !is_ascii_digit(rest[1]) ||
            !is_ascii_digit(rest[2]) || !is_ascii_digit(rest[3])) {
            return false;
        }
        // Four digits have been checked, so stoi can neither fail nor overflow.
        fields.year = std::stoi(std::string(rest.substr(0, 4)));
        return match_from(text, pos + 4, format, next, fields);
    }
    case 'm':
    case 'd': {
        const unsigned highest = directive == 'm' ? 12 : 31;
        unsigned& target = directive == 'm' ? fields.month : fields.day;
        if (rest.size() >= 2 && is_ascii_digit(rest[0]) && is_ascii_digit(rest[1])) {
            const unsigned value = static_cast<unsigned>((rest[0] - '0') * 10 + (rest[1] - '0'));
            // A two-digit value out of range falls through to the one-digit reading: with
            // "%Y%m%d", "2026131" has no month 13 and becomes month 1, day 31.
            if (value >= 1 && value <= highest) {
                target = value;
                // If the rest does not fit, the shorter reading overwrites `target`: "202611"
                // first takes month 11, finds no day left, then settles on month 1, day 1. The
                // fields therefore mean something only after a successful match.
                if (match_from(text, pos + 2, format, next, fields)) {
                    return true;
                }
            }
        }
        // A single 0 is no month or day; "05" was already handled by the two-digit reading.
        if (!rest.empty() && is_ascii_digit(rest[0]) && rest[0] != '0') {
            target = static_cast<unsigned>(rest[0] - '0');
            return match_from(text, pos + 1, format, next, fields);
        }
        return false;
    }
    case 'b': {
        if (rest.size() < 3) {
            return false;
        }
        // Only three letters are consumed, in any case; for "March" the remaining "ch" has to be
        // matched by the format.
        const std::string word = {ascii_lower(rest[0]), ascii_lower(rest[1]), ascii_lower(rest[2])};
        for (std::size_t i = 0; i < base::MONTH_ABBREVIATIONS.size(); ++i) {
            if (word == base::MONTH_ABBREVIATIONS[i]) {
                fields.month = static_cast<unsigned>(i + 1);
                return match_from(text, pos + 3, format, next, fields);
            }
        }
        return false;
    }
    case '%':
        return pos < text.size() && text[pos] == '%' &&
               match_from(text, pos + 1, format, next, fields);
    default:
        return false;
    }
}

} // namespace

std::optional<CalendarDate> parse_date_with_format(std::string_view text, std::string_view format) {
    Fields fields;
    if (!match_from(text, 0, format, 0, fields)) {
        return std::nullopt;
    }
    // Year 0 does not exist as a calendar year for dates read from text.
    const CalendarDate date{std::chrono::year{fields.year}, std::chrono::month{fields.month},
                            std::chrono::day{fields.day}};
    // The matcher accepts any day up to 31, so dates such as February 30 are refused here.
    if (fields.year < 1 || !date.ok()) {
        return std::nullopt;
    }
    return date;
}

std::optional<CalendarDate> parse_date(std::optional<std::string_view> value) {
    if (!value) {
        return std::nullopt;
    }
    const std::string_view trimmed = base::text::trim_view(*value);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // The first format that fits wins, so the order of DATE_FORMATS decides how an ambiguous text
    // is read.
    for (const auto format : DATE_FORMATS) {
        if (auto date = parse_date_with_format(trimmed, format)) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<CalendarDate> _orrery_date(std::string_view value, int year,
                                         std::optional<int> month_hint) {
    auto words = base::text::split_words(value);
    if (words.size() == 3) {
        // A leading weekday name ("Mon Jan 5"); its content does not matter.
        words.erase(words.begin());
    }
    if (words.size() != 2) {
        return std::nullopt;
    }
    // The text has no year, so the caller's is appended: "Mon Jan 5" with 2026 becomes "Jan 5
    // 2026". A year that is not four digits long does not match.
    const std::string joined = words[0] + " " + words[1] + " " + std::to_string(year);
    const auto date = parse_date_with_format(joined, "%b %d %Y");
    if (!date) {
        return std::nullopt;
    }
    // With a hint, a date in another month is refused rather than moved.
    if (month_hint && static_cast<unsigned>(date->month()) != static_cast<unsigned>(*month_hint)) {
        return std::nullopt;
    }
    return date;
}

std::string _format_orrery_value(const RawValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return base::text::trim(*text);
    }
    const double number = std::holds_alternative<long long>(value)
                              ? static_cast<double>(std::get<long long>(value))
                              : std::get<double>(value);
    // A numeric zero is shown as no value, while the text "0" went through the branch above and
    // stays.
    if (number == 0.0) {
        return {};
    }
    // The %g notation, always with a decimal point: the process's numeric locale (which the
    // window's toolkit sets from the user's environment) must not turn it into a comma.
    char text[32];
    // Six significant digits are kept, so 1234567 becomes "1.23457e+06". The buffer has ample room
    // for sign, digits, point and exponent, and as to_chars writes no terminator the string ends
    // at `written.ptr`.
    const auto written =
        std::to_chars(text, text + sizeof text, number, std::chars_format::general, 6);
    return std::string(text, written.ptr);
}

std::string _format_orrery_value(const orrery::RecordNumber& value) {
    // Wraps whichever number type is held in a RawValue, so both overloads share the same
    // formatting and the same rule for zero.
    return std::visit([](auto number) { return _format_orrery_value(RawValue{number}); }, value);
}

} // namespace tidewell
