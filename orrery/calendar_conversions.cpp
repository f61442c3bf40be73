/*
 * Turns the text of number and time cells into values; text that does not fit gives no value.
 * Number text is stripped of its decoration step by step and the rest goes to
 * calendar_numbers::read_decimal. Time text is sorted by its am/pm marks into a twelve-hour or a
 * day-hour reading, and the clock found is put on the default date.
 */
#include "orrery/calendar_conversions.hpp"

#include "orrery/calendar_numbers.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <regex>
#include <string_view>

namespace orrery::calendar_conversions {
namespace {

// The search resumes at the cut, so text joined by a removal is not matched across it. The piece
// must not be empty, or the loop would not end.
void erase_all(std::string& text, std::string_view piece) {
    for (auto pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos)) {
        text.erase(pos, piece.size());
    }
}

bool contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

struct ClockTime {
    int hour = 0;
    int minute = 0;
};

// The hour and minute fields of the C time reader: "%I" takes 1-12 and "%H" 0-23, each with
// one or two digits, "%M" 0-59 likewise; alternatives are tried in order and the whole text
// must be used.
std::optional<ClockTime> read_clock(const std::string& text, bool twelve_hour) {
    static const std::regex twelve_hour_form("(1[0-2]|0[1-9]|[1-9]):([0-5][0-9]|[0-9])");
    static const std::regex day_hour_form("(2[0-3]|[0-1][0-9]|[0-9]):([0-5][0-9]|[0-9])");
    std::smatch match;
    // The search stops at the first alternative that fits, so the length check is what rejects
    // leftovers: in "1:75" the minute matches only "7", which uses 3 of 4 characters.
    if (!std::regex_search(text, match, twelve_hour ? twelve_hour_form : day_hour_form,
                           std::regex_constants::match_continuous) ||
        match.length(0) != static_cast<std::ptrdiff_t>(text.size())) {
        return std::nullopt;
    }
    return ClockTime{std::stoi(match.str(1)), std::stoi(match.str(2))};
}

std::chrono::sys_seconds on_default_date(ClockTime time) {
    return time_reader_default_date + std::chrono::hours{time.hour} +
           std::chrono::minutes{time.minute};
}

} // namespace

double convert_to_float(const std::string& value) {
    return read_float(value).value_or(0.0);
}

std::optional<double> read_float(const std::string& value) {
    if (value.empty()) {
        return std::nullopt;
    }
    std::string number = value;
    // Units and magnitude letters are dropped, not applied: "215K" is 215.
    std::erase_if(number, [](char c) {
        return std::string_view("%<>BMKT").find(c) != std::string_view::npos;
    });
    // The bar is cut before minus signs are counted: "-0.1|-0.2" becomes "-0.1" with one minus,
    // while counting first would find two and leave nothing.
    if (const auto bar = number.find('|'); bar != std::string::npos) {
        number.resize(bar);
    }
    // Two or more minus signs keep only what stands before the first, so "1.2-1.4-1.6" reads as
    // 1.2.
    if (std::count(number.begin(), number.end(), '-') >= 2) {
        number.resize(number.find('-'));
    }
    std::erase(number, ',');
    return calendar_numbers::read_decimal(number);
}

std::optional<std::chrono::sys_seconds> convert_to_datetime(const std::string& time_str) {
    std::string time = base::text::trim(time_str);
    if (time.empty()) {
        return std::nullopt;
    }
    const std::string lowered = base::text::to_lower(time);
    if (contains(lowered, "day") || contains(lowered, "tentative")) {
        return std::nullopt;
    }
    const bool starts_with_12 = time.starts_with("12");
    const bool has_pm = contains(lowered, "pm");
    // "8:30pm" is read as 8:30 and shifted to 20:30. "12:30pm" goes to the branch below and stays
    // 12:30, as 12 more hours would land on the next day.
    if (has_pm && !starts_with_12) {
        erase_all(time, "pm");
        const auto clock = read_clock(base::text::trim(time), true);
        if (!clock) {
            return std::nullopt;
        }
        return on_default_date(*clock) + std::chrono::hours{12};
    }
    if (contains(lowered, "am") || starts_with_12) {
        erase_all(time, "am");
        erase_all(time, "pm");
        auto clock = read_clock(base::text::trim(time), true);
        if (!clock) {
            return std::nullopt;
        }
        // "12:15am" becomes 00:15.
        if (clock->hour == 12 && !has_pm) {
            clock->hour = 0;
        }
        return on_default_date(*clock);
    }
    const auto clock = read_clock(time, false);
    if (!clock) {
        return std::nullopt;
    }
    return on_default_date(*clock);
}

} // namespace orrery::calendar_conversions
