/*
 * Turns text, dates and times of day into the strings that the sample pages show.
 */
#include "sample_pages/markup_text.hpp"

#include "base/month_names.hpp"

#include <array>

namespace tidewell::sample {

namespace {

// Starts with Sunday because c_encoding() gives 0 for Sunday and 6 for Saturday.
constexpr std::array<std::string_view, 7> weekday_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Right for 0 to 99 only; larger values would give characters that are not digits.
std::string two_digits(long long value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

} // namespace

// Works on one source character at a time, so the ampersands it adds are not escaped again.
std::string escape_html(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string_view weekday_name(std::chrono::weekday day) {
    return weekday_names[day.c_encoding()];
}

std::string_view short_weekday_name(std::chrono::weekday day) {
    return weekday_name(day).substr(0, 3);
}

// Months count from 1 and the table from 0, so the month must be valid. The capital is made by
// ASCII arithmetic, which needs a lowercase first letter.
std::string short_month_name(std::chrono::month month) {
    std::string name(base::MONTH_ABBREVIATIONS[static_cast<unsigned>(month) - 1]);
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

std::string twelve_hour_time(std::chrono::minutes time_of_day) {
    const long long hour = time_of_day.count() / 60;
    const long long minute = time_of_day.count() % 60;
    // Hours 0 and 12 both show as 12: 5 minutes gives "12:05am", 725 gives "12:05pm" and 785 gives
    // "1:05pm".
    const long long shown_hour = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(shown_hour) + ":" + two_digits(minute) + (hour < 12 ? "am" : "pm");
}

std::string twenty_four_hour_time(std::chrono::minutes time_of_day) {
    return two_digits(time_of_day.count() / 60) + ":" + two_digits(time_of_day.count() % 60);
}

} // namespace tidewell::sample
