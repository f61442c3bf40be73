/*
 * Reads times of day from text and writes them back in either clock form. Parsing walks the text
 * with one position that read_number moves forward, then lets what follows the digits decide the
 * form. Both directions use seconds since midnight as the common value.
 */
#include "app/core/rows/clock_time.hpp"

#include <cstdio>

namespace tidewell {
namespace {

// Reads one or two digits at `pos`.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits) {
    int value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

// Folds only `text`, and only A to Z, so `lower` must already be lower-case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<ClockTime> parse_clock_time(std::string_view text) {
    std::size_t pos = 0;
    const auto hour = read_number(text, pos, 2);
    // With "123:00" the hour stops at 12 and the next character is '3', not a colon, so there is
    // no value.
    if (!hour || pos >= text.size() || text[pos] != ':') {
        return std::nullopt;
    }
    ++pos;
    const std::size_t minute_start = pos;
    const auto minute = read_number(text, pos, 2);
    // Minutes need exactly two digits: "8:5" is refused, though "8:05" is read.
    if (!minute || pos - minute_start != 2 || *minute > 59) {
        return std::nullopt;
    }
    int second = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        const std::size_t second_start = pos;
        const auto read = read_number(text, pos, 2);
        if (!read || pos - second_start != 2 || *read > 59) {
            return std::nullopt;
        }
        second = *read;
    }
    // Whatever is left must be empty or exactly am or pm in any case; "8:30 am" fails on its
    // space.
    const std::string_view rest = text.substr(pos);
    ClockTime time;
    int hours = *hour;
    if (rest.empty()) {
        if (hours > 23) {
            return std::nullopt;
        }
        time.form = ClockForm::twenty_four_hour;
    } else {
        const bool am = equals_ignoring_case(rest, "am");
        if ((!am && !equals_ignoring_case(rest, "pm")) || hours < 1 || hours > 12) {
            return std::nullopt;
        }
        // The remainder turns 12 into 0 before the half day is added: 12am gives 0, 12pm gives 12
        // and 1pm gives 13.
        hours = hours % 12 + (am ? 0 : 12);
        time.form = ClockForm::twelve_hour;
    }
    time.since_midnight =
        std::chrono::hours{hours} + std::chrono::minutes{*minute} + std::chrono::seconds{second};
    return time;
}

std::string format_clock_time(std::chrono::seconds since_midnight, ClockForm form) {
    // Whole days are dropped, so 25 hours are written as 1 o'clock.
    const std::chrono::hh_mm_ss parts{since_midnight % std::chrono::days{1}};
    const int hours = static_cast<int>(parts.hours().count());
    const int minutes = static_cast<int>(parts.minutes().count());
    char text[16];
    if (form == ClockForm::twenty_four_hour) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes,
                      static_cast<int>(parts.seconds().count()));
    } else {
        // Hours 0 and 12 both show as 12, and 13 as 1. This form leaves the seconds out.
        const int on_dial = hours % 12 == 0 ? 12 : hours % 12;
        std::snprintf(text, sizeof text, "%d:%02d%s", on_dial, minutes, hours < 12 ? "am" : "pm");
    }
    return text;
}

} // namespace tidewell
