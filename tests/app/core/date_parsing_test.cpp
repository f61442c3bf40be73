/*
 * Checks the ways text becomes a calendar date, and the way a raw calendar value becomes display
 * text. The date tests run tables of input and expected result, where an empty optional means the
 * text must be refused, and compare both sides through show so that a failure prints readable
 * dates. The value tests cover missing values, numbers and texts. The last one changes the numeric
 * locale of the whole process, so it must restore it on each way out, or later tests would run
 * under the changed one.
 */
#include "app/core/rows/date_parsing.hpp"

#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tidewell {
namespace {

using std::chrono::year;

// Returns an optional so that it can stand beside std::nullopt in the tables. Nothing is validated
// here, so the caller must pass a real date.
std::optional<CalendarDate> ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// No real date prints as null, so comparing the texts is as strict as comparing the optionals.
std::string show(const std::optional<CalendarDate>& date) {
    return date ? iso_text(*date) : std::string("null");
}

TEST(ParseDate, Examples) {
    struct Case {
        // A missing text is a separate case from an empty one; both must give no date.
        std::optional<std::string> text;
        std::optional<CalendarDate> expected;
    };
    // Year-first dates take hyphens and month-first dates take slashes, with one or two digits for
    // month and day, so 31/12/2026 fails on month 31. Outer blanks, including no-break spaces, are
    // trimmed, but blanks inside are refused. The day is checked against the month and leap year:
    // 2000 has a 29 February because it divides by 400, while 1900 does not.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\u00A0", std::nullopt},
        {"2026-03-07", ymd(2026, 3, 7)},
        {"2026-3-7", ymd(2026, 3, 7)},
        {"03/07/2026", ymd(2026, 3, 7)},
        {"3/7/2026", ymd(2026, 3, 7)},
        {"  2026-03-07\t", ymd(2026, 3, 7)},
        {"\u00A02026-03-07\u00A0", ymd(2026, 3, 7)},
        {"2026/03/07", std::nullopt},
        {"07.03.2026", std::nullopt},
        {"26-03-07", std::nullopt},
        {"02026-03-07", std::nullopt},
        {"2026-03-07x", std::nullopt},
        {"2026-003-07", std::nullopt},
        {"2026-00-07", std::nullopt},
        {"2026-13-07", std::nullopt},
        {"2026-03-00", std::nullopt},
        {"2026-03-32", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"02/30/2026", std::nullopt},
        {"2024-02-29", ymd(2024, 2, 29)},
        {"2000-02-29", ymd(2000, 2, 29)},
        {"2026-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"12/31/2026", ymd(2026, 12, 31)},
        {"31/12/2026", std::nullopt},
        {"2026 - 03 - 07", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2026-03-07 12:00", std::nullopt},
    };
    for (const auto& c : cases) {
        // The view borrows from c.text, which lives through the call.
        const auto got = c.text ? parse_date(std::string_view(*c.text)) : parse_date(std::nullopt);
        EXPECT_EQ(show(got), show(c.expected)) << "text: " << c.text.value_or("<null>");
    }
}

TEST(ParseDateWithFormat, DirectivesWithoutSeparators) {
    struct Case {
        std::string text;
        std::string format;
        std::optional<CalendarDate> expected;
    };
    // Without separators the month takes two digits if they make a month: 2026117 splits into
    // 2026, 11 and 7. In 2026131 the digits 13 are no month, so it takes 1 and leaves 31 for the
    // day. Unlike parse_date, outer blanks are not trimmed here, so the trailing one makes the
    // text fail. Month names ignore letter case but must be the three-letter form.
    const std::vector<Case> cases = {
        {"20260107", "%Y%m%d", ymd(2026, 1, 7)},
        {"2026117", "%Y%m%d", ymd(2026, 11, 7)},
        {"2026131", "%Y%m%d", ymd(2026, 1, 31)},
        {"2026.1.6", "%Y.%m.%d", ymd(2026, 1, 6)},
        {"2026.01.06", "%Y.%m.%d", ymd(2026, 1, 6)},
        {"2026.01.06 ", "%Y.%m.%d", std::nullopt},
        {"JAN 5 2026", "%b %d %Y", ymd(2026, 1, 5)},
        {"dEc 31 2026", "%b %d %Y", ymd(2026, 12, 31)},
        {"Sept 5 2026", "%b %d %Y", std::nullopt},
        {"Jam 5 2026", "%b %d %Y", std::nullopt},
        {"100%", "%Y%%", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_date_with_format(c.text, c.format)), show(c.expected))
            << c.text << " as " << c.format;
    }
}

TEST(OrreryDate, Examples) {
    struct Case {
        std::string text;
        int year;
        // The month the date is expected to fall in, from 1 to 12. A date in another month is
        // refused: Jan 31 with hint 2 gives nothing.
        std::optional<int> hint;
        std::optional<CalendarDate> expected;
    };
    // The text carries no year, so the caller's year decides whether Feb 29 exists: it does in
    // 2028 and not in 2027. A word before the month is passed over whether or not it is a weekday,
    // but the day must come last, so a year after it is refused.
    const std::vector<Case> cases = {
        {"Jan 5", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"Mon Jan 5", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"jan 05", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"Tomorrow Jan 5", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"Jan\t5", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"  Jan   5  ", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"Mon\u00A0Jan\u00A05", 2026, std::nullopt, ymd(2026, 1, 5)},
        {"Feb 29", 2027, std::nullopt, std::nullopt},
        {"Feb 29", 2028, std::nullopt, ymd(2028, 2, 29)},
        {"Jan", 2026, std::nullopt, std::nullopt},
        {"", 2026, std::nullopt, std::nullopt},
        {"Mon Jan 5 2026", 2026, std::nullopt, std::nullopt},
        {"Jan 31", 2026, 2, std::nullopt},
        {"Dec 31", 2026, 12, ymd(2026, 12, 31)},
        {"Dec 31", 2026, 1, std::nullopt},
        {"Jan 5th", 2026, std::nullopt, std::nullopt},
        {"Jan 5", 999, std::nullopt, std::nullopt},
        {"Jan 5", -2026, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A missing hint prints as 0, which no case uses as a real hint.
        EXPECT_EQ(show(_orrery_date(c.text, c.year, c.hint)), show(c.expected))
            << "'" << c.text << "' " << c.year << " hint " << c.hint.value_or(0);
    }
}

TEST(FormatOrreryValue, Examples) {
    struct Case {
        RawValue value;
        std::string expected;
    };
    // A numeric zero, of either type or sign, counts as no value and gives empty text, while the
    // text "0" is kept. Numbers show at most six significant digits: 123456.7 rounds to 123457,
    // and 1234567 turns to 1.23457e+06 even when it is an integer. Small numbers change to an
    // exponent between 0.0001 and 0.00001. Texts are just trimmed.
    const std::vector<Case> cases = {
        {std::monostate{}, ""},
        {0LL, ""},
        {0.0, ""},
        {-0.0, ""},
        {std::string("0"), "0"},
        {std::string("  3.5%\t"), "3.5%"},
        {std::string("\u00A0215K\u00A0"), "215K"},
        {std::string(""), ""},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {3.0, "3"},
        {3LL, "3"},
        {123456.0, "123456"},
        {123456.7, "123457"},
        {1234567LL, "1.23457e+06"},
        {1234567.0, "1.23457e+06"},
        {0.00001, "1e-05"},
        {0.0001, "0.0001"},
        {0.5, "0.5"},
        {1.0 / 3.0, "0.333333"},
        {-1.2e-7, "-1.2e-07"},
        {1e100, "1e+100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_format_orrery_value(c.value), c.expected) << "expected " << c.expected;
    }
}

TEST(FormatOrreryValue, RecordNumbers) {
    // A record number holds an integer or a floating-point value and follows the same rules, zero
    // included.
    EXPECT_EQ(_format_orrery_value(orrery::RecordNumber{0LL}), "");
    EXPECT_EQ(_format_orrery_value(orrery::RecordNumber{0.0}), "");
    EXPECT_EQ(_format_orrery_value(orrery::RecordNumber{4.11}), "4.11");
    EXPECT_EQ(_format_orrery_value(orrery::RecordNumber{215000.0}), "215000");
    EXPECT_EQ(_format_orrery_value(orrery::RecordNumber{7LL}), "7");
}

// The window's toolkit adopts the user's locale for the whole process, so the numeric
// locale may write a decimal comma by the time values are formatted.
TEST(FormatOrreryValue, WritesAPointUnderADecimalCommaLocale) {
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "ru_RU.UTF-8", "ru_RU.utf8", "de_DE", "fr_FR"}) {
        // A successful call switches the locale at once, so the decimal point can be read back to
        // confirm that it really is a comma.
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        // Must come before the skip, which returns from the test.
        std::setlocale(LC_NUMERIC, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::vector<std::pair<RawValue, std::string>> cases = {
        {1.5, "1.5"}, {-0.25, "-0.25"}, {1234567.0, "1.23457e+06"}, {0.00001, "1e-05"}};
    // Results are gathered first and compared after the locale is restored, so the checks and
    // their messages run under the usual one.
    std::vector<std::string> got;
    for (const auto& [value, expected] : cases) {
        got.push_back(_format_orrery_value(value));
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i], cases[i].second) << "under " << chosen;
    }
}

} // namespace
} // namespace tidewell
