/*
 * Checks how a published time of day is rewritten for display, and how the clock formats turn into
 * text keys and back. The fixture holds no state of its own: each table entry brings a published
 * text, the wanted form and the exact expected text, and one test body runs them all. The key test
 * goes from format to key and back, then feeds in texts that must give no format.
 */
#include "app/core/zones/clock_format.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

struct ClockFormatCase {
    const char* published;
    ClockFormat format;
    const char* shown;
};

class ShownClockTime : public ::testing::TestWithParam<ClockFormatCase> {};

TEST_P(ShownClockTime, WritesThePublishedTimeInTheChosenForm) {
    const ClockFormatCase& c = GetParam();
    EXPECT_EQ(shown_clock_time(c.published, c.format), c.shown);
}

// In the published form 14:30:00 loses its zero seconds, 13:45:30 keeps its 30, and 8:30:00am
// stays as written. Midnight and noon are the edges of the twelve-hour clock: 00:15:00 becomes
// 12:15am and 12:00:00 becomes 12:00pm. Text that is no time comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownClockTime,
    ::testing::Values(ClockFormatCase{"2:30pm", ClockFormat::published, "2:30pm"},
                      ClockFormatCase{"14:30:00", ClockFormat::published, "14:30"},
                      ClockFormatCase{"09:00:00", ClockFormat::published, "09:00"},
                      ClockFormatCase{"13:45:30", ClockFormat::published, "13:45:30"},
                      ClockFormatCase{"8:30:00am", ClockFormat::published, "8:30:00am"},
                      ClockFormatCase{"2:30pm", ClockFormat::twenty_four_hour, "14:30"},
                      ClockFormatCase{"08:05:00", ClockFormat::twenty_four_hour, "08:05"},
                      ClockFormatCase{"12:00am", ClockFormat::twenty_four_hour, "00:00"},
                      ClockFormatCase{"14:30:00", ClockFormat::twelve_hour, "2:30pm"},
                      ClockFormatCase{"00:15:00", ClockFormat::twelve_hour, "12:15am"},
                      ClockFormatCase{"12:00:00", ClockFormat::twelve_hour, "12:00pm"},
                      ClockFormatCase{"9:00am", ClockFormat::twelve_hour, "9:00am"},
                      ClockFormatCase{"13:45:30", ClockFormat::twenty_four_hour, "13:45:30"},
                      ClockFormatCase{"13:45:30", ClockFormat::twelve_hour, "1:45:30pm"},
                      ClockFormatCase{"All Day", ClockFormat::twenty_four_hour, "All Day"},
                      ClockFormatCase{"Tentative", ClockFormat::twelve_hour, "Tentative"},
                      ClockFormatCase{"", ClockFormat::twelve_hour, ""}));

TEST(ClockFormatKey, EveryFormatReadsBackFromItsKeyAndOtherTextsDoNot) {
    // Each std::pair decays its literal to const char*, so the entries share one type and can form
    // a list.
    for (const auto& [format, key] : {std::pair{ClockFormat::published, "published"},
                                      std::pair{ClockFormat::twenty_four_hour, "24h"},
                                      std::pair{ClockFormat::twelve_hour, "12h"}}) {
        EXPECT_EQ(clock_format_key(format), key);
        EXPECT_EQ(clock_format_from_key(key), format);
    }
    // Near misses: a key must match exactly, including letter case and blanks.
    for (const char* other : {"", "24H", "12-hour", "published "}) {
        EXPECT_EQ(clock_format_from_key(other), std::nullopt) << other;
    }
}

} // namespace
} // namespace tidewell
