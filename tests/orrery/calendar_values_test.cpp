/*
 * Checks the conversions between the site's printed values and numbers or times, each as a table
 * of texts and results. convert_to_float turns what it cannot read into 0.0, while read_decimal
 * and convert_to_datetime return an empty optional, so only those two tell a caller that reading
 * failed. float_repr goes the other way, and the last test feeds its output back to read_decimal
 * to show that no digit is lost.
 */
#include "orrery/calendar_numbers.hpp"
#include "orrery/forex_factory.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace orrery {
namespace {

using namespace std::chrono;

struct FloatCase {
    const char* text;
    double expected;
};

TEST(ConvertToFloat, ReadsTheSiteNumberForms) {
    // Magnitude letters are dropped without scaling, so "215K" is 215.0. Commas go wherever they
    // stand, as in "9,99.5K", and of two values joined by a bar the first counts. An exponent too
    // large gives infinity and one too small 0.0. A result of 0.0 can thus mean zero, an empty
    // text or an unreadable one.
    const FloatCase cases[] = {
        {"", 0.0},
        {"0.3%", 0.3},
        {"-1.2%", -1.2},
        {"<0.1%", 0.1},
        {">5%", 5.0},
        {"215K", 215.0},
        {"1.25B", 1.25},
        {"-4.5M", -4.5},
        {"1.5T", 1.5},
        {"4.11|3.9", 4.11},
        {"2.1|2.3", 2.1},
        {"9,99.5K", 999.5},
        {"1,234.5", 1234.5},
        {"1-2-3", 1.0},
        {"--5", 0.0},
        {"3-4", 0.0}, // one "-" stays, and "3-4" is no number
        {"n/a", 0.0},
        {"abc", 0.0},
        {"1.2.3", 0.0},
        {"  2.5 ", 2.5},
        {"\u00a03.5\u2003", 3.5},
        {"+7", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"2.5E-2", 0.025},
        {"1e", 0.0},
        {"e5", 0.0},
        {"5 0", 0.0},
        {"0x10", 0.0},
        {"1.5k", 0.0}, // only upper-case magnitude letters are dropped
        {"inf", 0.0},
        {"nan", 0.0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"-1e999", -std::numeric_limits<double>::infinity()},
        {"1e-999", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ForexFactory::convert_to_float(text), expected) << '"' << text << '"';
    }
}

TEST(ReadDecimal, RejectsIncompleteNumbers) {
    for (const char* text : {"", " ", "+", "-", ".", "+.", "1e+", "--1", "1_000"}) {
        EXPECT_FALSE(calendar_numbers::read_decimal(text).has_value()) << '"' << text << '"';
    }
    // The mantissa is 1.2e-23, and the exponent of +10 brings it to 1.2e-13.
    EXPECT_EQ(calendar_numbers::read_decimal("-0.000000000000000000000012e+10"), -1.2e-13);
    EXPECT_EQ(calendar_numbers::read_decimal("000123.4500"), 123.45);
}

struct TimeCase {
    const char* text;
    std::optional<minutes> expected; // time of day on the reader's default date
};

TEST(ConvertToDatetime, ReadsTimesOfDayAndRejectsTheRest) {
    // With a marker the hour must be 1 to 12, so "0:30pm" and "13:00pm" fail, and "12:15am" is 15
    // minutes past midnight. Without one, "14:00" is read as it stands, but "12:00" gives
    // midnight. A single minute digit is accepted, three are not.
    const TimeCase cases[] = {
        {"1:30pm", hours{13} + minutes{30}},
        {"11:59pm", hours{23} + minutes{59}},
        {"12:30pm", hours{12} + minutes{30}},
        {"12:15am", minutes{15}},
        {"12:00", hours{0}},
        {"9:05am", hours{9} + minutes{5}},
        {"09:05am", hours{9} + minutes{5}},
        {" 8:30 am ", hours{8} + minutes{30}},
        {"7:5", hours{7} + minutes{5}},
        {"14:00", hours{14}},
        {"0:00", hours{0}},
        {"23:59", hours{23} + minutes{59}},
        {"All Day", std::nullopt},
        {"Tentative", std::nullopt},
        {"Sunday", std::nullopt},
        {"1:30PM", std::nullopt}, // the upper-case marker is not removed
        {"12:30PM", std::nullopt},
        {"1:30AM", std::nullopt},
        {"0:30pm", std::nullopt},
        {"13:00pm", std::nullopt},
        {"24:00", std::nullopt},
        {"10:60", std::nullopt},
        {"9:055", std::nullopt},
        {"9th-14th", std::nullopt},
        {"Oct 17th", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    const sys_days default_date = sys_days{year{1900} / January / 1};
    for (const auto& [text, expected] : cases) {
        const auto read = ForexFactory::convert_to_datetime(text);
        if (!expected) {
            EXPECT_FALSE(read.has_value()) << '"' << text << '"';
            continue;
        }
        ASSERT_TRUE(read.has_value()) << '"' << text << '"';
        EXPECT_EQ(*read, default_date + *expected) << '"' << text << '"';
    }
}

struct ReprCase {
    double value;
    const char* expected;
};

TEST(FloatRepr, WritesTheShortestRoundTripForm) {
    // Exponents appear below 0.0001 and from 1e16 up, with at least two digits; whole numbers in
    // between end in ".0".
    const ReprCase cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.3, "0.3"},
        {-1.2, "-1.2"},
        {215.0, "215.0"},
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.125, "123456789.125"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1.5e-05, "1.5e-05"},
        {1e-5, "1e-05"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e22, "1e+22"},
        {12345678901234567890.0, "1.2345678901234567e+19"},
        {2.5e300, "2.5e+300"},
        {1e-300, "1e-300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    // Comparing texts also checks cases that comparing doubles could not: -0.0 equals 0.0, and nan
    // does not equal itself.
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(calendar_numbers::float_repr(value), expected);
    }
}

TEST(FloatRepr, ReadsBackToTheSameValue) {
    // 9007199254740993.0 is 2^53 + 1, which a double cannot hold, so the value that must survive
    // is the rounded 9007199254740992.
    for (double value : {0.1, 2.0 / 3.0, 1e-7, 123.456e200, 9007199254740993.0, 4.35}) {
        const std::string text = calendar_numbers::float_repr(value);
        EXPECT_EQ(calendar_numbers::read_decimal(text), value) << text;
    }
}

} // namespace
} // namespace orrery
