/*
 * Checks the layers under zone conversion: reading and writing clock times, mapping wall times to
 * UTC and back, and joining date, time and zone into a release moment. The helpers utc and wall
 * build the same calendar figures as two different chrono types, so an instant cannot be mistaken
 * for a wall time. Bad input is expected to give no value at every layer.
 */
#include "app/core/rows/clock_time.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/core/zones/zone_rules.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// One time text and what it should be read as. The form is compared only when minutes has a value,
// so it means nothing in the refused cases.
struct ClockCase {
    const char* text;
    std::optional<int> minutes; // since midnight; no value: not a clock time
    ClockForm form;
    const char* written = nullptr; // written back in its form; nullptr: as read
};

// A twelve-hour time needs an hour from 1 to 12, two minute digits and no blank before am or pm.
// 12:00am is minute 0 and 12:00pm is minute 720.
TEST(ClockTime, ReadsBothFormsAndRefusesOtherTimes) {
    const ClockCase cases[] = {
        {"8:30am", 8 * 60 + 30, ClockForm::twelve_hour},
        {"12:00am", 0, ClockForm::twelve_hour},
        {"12:00pm", 12 * 60, ClockForm::twelve_hour},
        {"11:59pm", 23 * 60 + 59, ClockForm::twelve_hour},
        {"1:05PM", 13 * 60 + 5, ClockForm::twelve_hour, "1:05pm"},
        {"08:30:00", 8 * 60 + 30, ClockForm::twenty_four_hour},
        {"00:00:00", 0, ClockForm::twenty_four_hour},
        {"23:45", 23 * 60 + 45, ClockForm::twenty_four_hour, "23:45:00"},
        {"All Day", std::nullopt, ClockForm::twelve_hour},
        {"Tentative", std::nullopt, ClockForm::twelve_hour},
        {"Day 2", std::nullopt, ClockForm::twelve_hour},
        {"", std::nullopt, ClockForm::twelve_hour},
        {"13:00pm", std::nullopt, ClockForm::twelve_hour},
        {"0:30am", std::nullopt, ClockForm::twelve_hour},
        {"24:00:00", std::nullopt, ClockForm::twenty_four_hour},
        {"8:3am", std::nullopt, ClockForm::twelve_hour},
        {"8:30 am", std::nullopt, ClockForm::twelve_hour},
        {"9th-14th", std::nullopt, ClockForm::twelve_hour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = parse_clock_time(c.text);
        // Both must agree on whether there is a value before either is dereferenced below.
        ASSERT_EQ(read.has_value(), c.minutes.has_value());
        if (read) {
            EXPECT_EQ(read->since_midnight, minutes{*c.minutes});
            EXPECT_EQ(read->form, c.form);
            // Writing gives one fixed spelling for each form: "1:05PM" comes back as "1:05pm" and
            // "23:45" gains its seconds.
            EXPECT_EQ(format_clock_time(read->since_midnight, read->form),
                      c.written != nullptr ? c.written : c.text);
        }
    }
}

// An instant on the UTC time line.
sys_seconds utc(int y, unsigned m, unsigned d, int h, int min) {
    return sys_days{year{y} / m / d} + hours{h} + minutes{min};
}

// The reading of a clock on a wall, tied to no zone until zone_to_utc is given one.
local_seconds wall(int y, unsigned m, unsigned d, int h, int min) {
    return local_days{year{y} / m / d} + hours{h} + minutes{min};
}

// A wall time and an instant that must map to each other in both directions.
struct ZoneCase {
    const char* zone;
    local_seconds wall_time;
    sys_seconds instant;
};

// The same wall time on either side of a change has to land an hour apart in UTC: 8:30 in New York
// is 13:30 on 7 March and 12:30 on 9 March. Perth's 7:00 falls on the day before in UTC.
TEST(ZoneRules, WallTimesMapToInstantsAcrossDaylightSavingChanges) {
    const ZoneCase cases[] = {
        // New York: summer time from 2026-03-08 02:00, back on 2026-11-01 02:00.
        {"America/New_York", wall(2026, 3, 7, 8, 30), utc(2026, 3, 7, 13, 30)},
        {"America/New_York", wall(2026, 3, 9, 8, 30), utc(2026, 3, 9, 12, 30)},
        {"America/New_York", wall(2026, 10, 31, 8, 30), utc(2026, 10, 31, 12, 30)},
        {"America/New_York", wall(2026, 11, 2, 8, 30), utc(2026, 11, 2, 13, 30)},
        // London: summer time from 2026-03-29 01:00 UTC, back on 2026-10-25 01:00 UTC.
        {"Europe/London", wall(2026, 3, 28, 9, 30), utc(2026, 3, 28, 9, 30)},
        {"Europe/London", wall(2026, 3, 30, 9, 30), utc(2026, 3, 30, 8, 30)},
        {"Europe/London", wall(2026, 10, 24, 9, 30), utc(2026, 10, 24, 8, 30)},
        {"Europe/London", wall(2026, 10, 26, 9, 30), utc(2026, 10, 26, 9, 30)},
        // Perth keeps +08:00 all year.
        {"Australia/Perth", wall(2026, 1, 15, 7, 0), utc(2026, 1, 14, 23, 0)},
        {"Australia/Perth", wall(2026, 7, 15, 7, 0), utc(2026, 7, 14, 23, 0)},
        {"UTC", wall(2026, 12, 31, 23, 59), utc(2026, 12, 31, 23, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(zone_to_utc(c.wall_time, c.zone), c.instant);
        EXPECT_EQ(utc_to_zone(c.instant, c.zone), c.wall_time);
    }
}

// A wall time near a change can match no instant or two, and one answer is still expected. 2:30
// plus five hours is 7:30 UTC, which a New York clock shows as 3:30, so a skipped time does not
// survive the way back. The repeated 1:30 plus four hours is 5:30 UTC.
TEST(ZoneRules, SkippedAndRepeatedWallTimes) {
    // 02:30 does not exist in New York on 2026-03-08: read with the offset before the change.
    EXPECT_EQ(zone_to_utc(wall(2026, 3, 8, 2, 30), "America/New_York"), utc(2026, 3, 8, 7, 30));
    // 01:30 happens twice on 2026-11-01: the first one, still on summer time.
    EXPECT_EQ(zone_to_utc(wall(2026, 11, 1, 1, 30), "America/New_York"), utc(2026, 11, 1, 5, 30));
}

TEST(ZoneRules, OffsetTextsAndUnknownZones) {
    EXPECT_EQ(utc_offset_text(utc(2026, 7, 1, 0, 0), "Australia/Perth"), "UTC+08:00");
    EXPECT_EQ(utc_offset_text(utc(2026, 7, 1, 0, 0), "America/New_York"), "UTC-04:00");
    // Offsets need not be whole hours.
    EXPECT_EQ(utc_offset_text(utc(2026, 1, 1, 0, 0), "Asia/Kolkata"), "UTC+05:30");
    EXPECT_EQ(utc_offset_text(utc(2026, 1, 1, 0, 0), "UTC"), "UTC+00:00");
    // ICU opens "Etc/Unknown" and "Factory" with UTC's rules, but neither names a zone.
    for (const char* zone :
         {"", "Mars/Olympus", "Eastern Standard Time", "Etc/Unknown", "Factory"}) {
        SCOPED_TRACE(zone);
        EXPECT_FALSE(is_known_zone(zone));
        // An unknown zone gives no value instead of falling back to UTC, which would pass off a
        // wrong instant as a real one. A Windows name counts as unknown here.
        EXPECT_EQ(zone_to_utc(wall(2026, 1, 1, 0, 0), zone), std::nullopt);
        EXPECT_EQ(utc_to_zone(utc(2026, 1, 1, 0, 0), zone), std::nullopt);
    }
    EXPECT_TRUE(is_known_zone("Europe/London"));
    // The zone found for the machine has to be usable in conversions as well.
    EXPECT_TRUE(is_known_zone(machine_zone()));
}

// 8:30am in New York on 20 July is summer time, so the moment is 12:30 UTC, whichever form the
// time is written in.
TEST(ReleaseMoment, NeedsDateClockTimeAndZone) {
    EventRow row;
    row._date = year{2026} / 7 / 20;
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    EXPECT_EQ(release_moment(row), utc(2026, 7, 20, 12, 30));
    row.time = "08:30:00";
    EXPECT_EQ(release_moment(row), utc(2026, 7, 20, 12, 30));

    // Each copy lacks just one of the three parts, so each part is shown to be needed by itself.
    EventRow no_zone = row;
    no_zone.time_zone.clear();
    EventRow no_date = row;
    no_date._date.reset();
    EventRow all_day = row;
    all_day.time = "All Day";
    for (const EventRow* without : {&no_zone, &no_date, &all_day}) {
        EXPECT_EQ(release_moment(*without), std::nullopt);
    }
}

} // namespace
} // namespace tidewell
