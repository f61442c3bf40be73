/*
 * Turns widget date texts such as "Tuesday, Mar 5 14:30" into local times and formats local times
 * as text. The source text has no year, so reading takes two steps: read_widget_clock() walks a
 * Reader over the text to get month, day and time, then in_year() joins these with a year that is
 * either given or chosen by a WidgetYearRule. Failures are returned, not thrown: the value is
 * empty and the error text says why.
 */
#include "quillon/widget_datetime.hpp"

#include "base/month_names.hpp"
#include "base/text/text.hpp"

#include <array>
#include <cstdio>

namespace quillon {
namespace {

using base::MONTH_ABBREVIATIONS;

constexpr std::array<std::string_view, 7> weekday_names = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

using base::text::ascii_lower;
using base::text::is_ascii_space;

// Walks the text left to right; every step either consumes what it expects or fails.
class Reader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit Reader(std::string_view text)
        : text_(text) {}

    std::size_t position() const { return position_; }
    bool at_end() const { return position_ == text_.size(); }

    // Index of the name found here (case-insensitive); the names are all lower case.
    template <std::size_t N>
    std::optional<std::size_t> name(const std::array<std::string_view, N>& names) {
        // The first name that fits wins and no word end is required; the next step catches
        // leftovers, so "mondays," matches "monday" and then fails on the comma at offset 6.
        for (std::size_t index = 0; index < N; ++index) {
            if (starts_with_folded(names[index])) {
                position_ += names[index].size();
                return index;
            }
        }
        return std::nullopt;
    }

    bool literal(char expected) {
        if (at_end() || text_[position_] != expected) {
            return false;
        }
        ++position_;
        return true;
    }

    // Needs at least one blank but accepts a run of them.
    bool blanks() {
        const std::size_t start = position_;
        while (!at_end() && is_ascii_space(text_[position_])) {
            ++position_;
        }
        return position_ > start;
    }

    // One or two digits with a value in [low, high].
    std::optional<unsigned> number(unsigned low, unsigned high) {
        unsigned value = 0;
        std::size_t digits = 0;
        // Stops after two digits, so "123" yields 12 and leaves the "3" for the next step to
        // reject.
        while (digits < 2 && !at_end() && text_[position_] >= '0' && text_[position_] <= '9') {
            value = value * 10 + static_cast<unsigned>(text_[position_] - '0');
            ++position_;
            ++digits;
        }
        // The digits stay consumed even when the value is refused, so a mismatch offset then
        // points just past them: 14 for "Monday, Mar 45 10:00".
        if (digits == 0 || value < low || value > high) {
            return std::nullopt;
        }
        return value;
    }

private:
    bool starts_with_folded(std::string_view lower_name) const {
        // position_ never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (text_.size() - position_ < lower_name.size()) {
            return false;
        }
        for (std::size_t i = 0; i < lower_name.size(); ++i) {
            // Only the text is folded; a name holding an upper-case letter could never match.
            if (ascii_lower(text_[position_ + i]) != lower_name[i]) {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

constexpr std::string_view day_out_of_range = "day is out of range for month";

std::string mismatch_error(const Reader& reader) {
    return "text does not match \"" + std::string(widget_datetime_pattern) + "\" at offset " +
           std::to_string(reader.position());
}

WidgetDateTime in_year(const WidgetClockReading& reading, std::chrono::year year) {
    // The date is checked before conversion because local_days would roll an impossible day over:
    // 29 February 2023 would silently become 1 March.
    const std::chrono::year_month_day date = year / reading.day;
    if (!date.ok()) {
        return {std::nullopt, std::string(day_out_of_range)};
    }
    return {std::chrono::local_days{date} + reading.time_of_day, {}};
}

} // namespace

WidgetClockText read_widget_clock(std::string_view text) {
    using namespace std::chrono;
    Reader reader(text);
    std::optional<std::size_t> month_index;
    std::optional<unsigned> day_number;
    std::optional<unsigned> hour_number;
    std::optional<unsigned> minute_number;
    // The chain stops at the first failing step, which leaves the reader at the offset to report.
    // The optionals are tested for presence, not value, so hour 0 and month index 0 count as
    // matches. The weekday must be a known name, but it is not compared with the date.
    const bool matched = reader.name(weekday_names) && reader.literal(',') && reader.blanks() &&
                         (month_index = reader.name(MONTH_ABBREVIATIONS)) && reader.blanks() &&
                         (day_number = reader.number(1, 31)) && reader.blanks() &&
                         (hour_number = reader.number(0, 23)) && reader.literal(':') &&
                         (minute_number = reader.number(0, 59)) && reader.at_end();
    if (!matched) {
        return {std::nullopt, mismatch_error(reader)};
    }
    // The name index counts from 0 and chrono months from 1, so index 2 becomes March.
    const month_day day_of_year{month{static_cast<unsigned>(*month_index) + 1}, day{*day_number}};
    // Without a year, 29 February passes here and 30 February fails; in_year() settles the leap
    // day once the year is known.
    if (!day_of_year.ok()) {
        return {std::nullopt, std::string(day_out_of_range)};
    }
    return {WidgetClockReading{day_of_year, hours{*hour_number} + minutes{*minute_number}}, {}};
}

WidgetDateTime read_widget_datetime(std::string_view text, const WidgetYearRule& rule) {
    const WidgetClockText read = read_widget_clock(text);
    if (!read.reading) {
        return {std::nullopt, read.error};
    }
    // The rule may find no year for this month and day, which is reported like an impossible day.
    const auto year = rule.year_for(read.reading->day);
    if (!year) {
        return {std::nullopt, std::string(day_out_of_range)};
    }
    return in_year(*read.reading, *year);
}

WidgetDateTime read_widget_datetime(std::string_view text, std::chrono::year year) {
    const WidgetClockText read = read_widget_clock(text);
    if (!read.reading) {
        return {std::nullopt, read.error};
    }
    return in_year(*read.reading, year);
}

std::string format_widget_timestamp(std::chrono::local_seconds moment) {
    using namespace std::chrono;
    // floor rounds towards earlier days, so the time of day is not negative even before 1970: one
    // second before the epoch gives "1969.12.31 23:59:59".
    const local_days day_start = floor<days>(moment);
    const year_month_day date{day_start};
    const hh_mm_ss time{moment - day_start};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d.%02u.%02u %02d:%02d:%02d",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

} // namespace quillon
