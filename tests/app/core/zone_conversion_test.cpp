/*
 * Checks how event rows are moved from the zone their page writes times in to the zone the user
 * picks. A choice is parsed from text, resolved to a target zone and applied row by row; a caption
 * then names the zones of the rows shown. Rows are built by hand with row_at, and release_moment
 * serves as the independent measure that a converted row still means the same instant. Rows that
 * cannot be placed in time must come through unchanged.
 */
#include "app/core/zones/release_moment.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/zone_conversion.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/clock.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, month{m}, day{d}};
}

// Fills both forms of the date, the parsed one and its ISO text, so they agree as they must after
// a conversion. Without a date the text is empty too.
EventRow row_at(std::optional<CalendarDate> date, std::string time, std::string zone) {
    EventRow row;
    row._date = date;
    row.date = date ? iso_text(*date) : "";
    row.time = std::move(time);
    row.event = "Release";
    row.currency = "USD";
    row.time_zone = std::move(zone);
    return row;
}

// One conversion: a wall time in one zone and the date and time expected in the other. The
// expected time is in the same form as the given one.
struct ConversionCase {
    const char* what;
    const char* from_zone;
    CalendarDate date;
    const char* time;
    const char* to_zone;
    CalendarDate expected_date;
    const char* expected_time;
};

// The offset has to be the one in force on the row's own date, not today's. On 9 March 8:30am in
// New York is already summer time, 12:30 UTC, and London is still on UTC, so it shows 12:30pm;
// three days earlier the same clock time gives 1:30pm.
TEST(ZoneConversion, ClockTimesMoveWithTheirDateAndKeepTheirSourceForm) {
    const ConversionCase cases[] = {
        // New York to London across both changes (the US changes a few weeks apart from the UK).
        {"NY winter, London winter", "America/New_York", ymd(2026, 3, 6), "8:30am", "Europe/London",
         ymd(2026, 3, 6), "1:30pm"},
        {"NY summer, London still winter", "America/New_York", ymd(2026, 3, 9), "8:30am",
         "Europe/London", ymd(2026, 3, 9), "12:30pm"},
        {"both summer", "America/New_York", ymd(2026, 3, 30), "8:30am", "Europe/London",
         ymd(2026, 3, 30), "1:30pm"},
        {"NY summer, London back in winter", "America/New_York", ymd(2026, 10, 26), "8:30am",
         "Europe/London", ymd(2026, 10, 26), "12:30pm"},
        {"both winter again", "America/New_York", ymd(2026, 11, 2), "8:30am", "Europe/London",
         ymd(2026, 11, 2), "1:30pm"},
        {"widget form", "America/New_York", ymd(2026, 7, 1), "08:30:00", "Europe/London",
         ymd(2026, 7, 1), "13:30:00"},
        {"London to New York", "Europe/London", ymd(2026, 3, 28), "12:00pm", "America/New_York",
         ymd(2026, 3, 28), "8:00am"},
        // Perth keeps UTC+8 all year.
        {"Perth in January", "Australia/Perth", ymd(2026, 1, 15), "9:30am", "UTC", ymd(2026, 1, 15),
         "1:30am"},
        {"Perth in July", "Australia/Perth", ymd(2026, 7, 15), "9:30am", "UTC", ymd(2026, 7, 15),
         "1:30am"},
        {"back over midnight", "Australia/Perth", ymd(2026, 3, 10), "7:00am", "UTC",
         ymd(2026, 3, 9), "11:00pm"},
        {"forward over midnight", "America/New_York", ymd(2026, 5, 4), "9:45pm", "Australia/Perth",
         ymd(2026, 5, 5), "9:45am"},
        {"over the year's end", "America/New_York", ymd(2026, 12, 31), "8:00pm", "UTC",
         ymd(2027, 1, 1), "1:00am"},
        {"back over the year's end", "UTC", ymd(2027, 1, 1), "02:00:00", "America/New_York",
         ymd(2026, 12, 31), "21:00:00"},
        {"to midnight", "Australia/Perth", ymd(2026, 6, 1), "8:00am", "UTC", ymd(2026, 6, 1),
         "12:00am"},
        {"to noon", "Australia/Perth", ymd(2026, 6, 1), "8:00pm", "UTC", ymd(2026, 6, 1),
         "12:00pm"},
        {"from midnight", "UTC", ymd(2026, 6, 1), "12:00am", "Australia/Perth", ymd(2026, 6, 1),
         "8:00am"},
        {"from noon", "UTC", ymd(2026, 6, 1), "12:00pm", "America/New_York", ymd(2026, 6, 1),
         "8:00am"},
        {"same zone", "Asia/Tokyo", ymd(2026, 2, 28), "11:50pm", "Asia/Tokyo", ymd(2026, 2, 28),
         "11:50pm"},
    };
    for (const auto& c : cases) {
        const EventRow source = row_at(c.date, c.time, c.from_zone);
        const EventRow shown = row_in_zone(source, c.to_zone);
        // The parsed date and its text must move together: 8:00pm on 31 December in New York is
        // 1:00am UTC on 1 January 2027, in both fields.
        EXPECT_EQ(shown._date, c.expected_date) << c.what;
        EXPECT_EQ(shown.date, iso_text(c.expected_date)) << c.what;
        // The form of the source stays: "08:30:00" becomes "13:30:00", while "8:30am" becomes
        // "1:30pm".
        EXPECT_EQ(shown.time, c.expected_time) << c.what;
        EXPECT_EQ(shown.time_zone, c.to_zone) << c.what;
        EXPECT_EQ(shown.event, source.event) << c.what;
        // Still the same instant, read back from the shown row.
        EXPECT_EQ(release_moment(shown), release_moment(source)) << c.what;
    }
}

// A conversion needs a date, a clock time and a known source zone. When one is missing the whole
// row comes back equal, its zone included, so nothing claims to be in the target zone.
TEST(ZoneConversion, RowsWithoutAClockTimeOrAKnownZoneStayAsPublished) {
    const EventRow unchanged[] = {
        row_at(ymd(2026, 3, 10), "All Day", "Australia/Perth"),
        row_at(ymd(2026, 3, 10), "Tentative", "Australia/Perth"),
        row_at(ymd(2026, 3, 10), "Day 2", "Australia/Perth"),
        row_at(ymd(2026, 3, 10), "", "Australia/Perth"),
        row_at(ymd(2026, 3, 10), "7:00am", ""),
        row_at(ymd(2026, 3, 10), "7:00am", "Mars/Olympus"),
        row_at(std::nullopt, "7:00am", "Australia/Perth"),
    };
    for (const EventRow& row : unchanged) {
        EXPECT_EQ(row_in_zone(row, "UTC"), row) << row.time << " " << row.time_zone;
    }
    // This row could be converted, so here it is the unknown or empty target zone alone that
    // leaves it as it was.
    const EventRow stated = row_at(ymd(2026, 3, 10), "7:00am", "Australia/Perth");
    EXPECT_EQ(row_in_zone(stated, "Mars/Olympus"), stated);
    EXPECT_EQ(row_in_zone(stated, ""), stated);
}

// Follows a choice from its text to the rows: parsing, writing back, resolving to a zone, and
// applying.
TEST(ZoneConversion, ChoiceOfZoneIsReadFromItsTextsAndAppliedToEveryRow) {
    struct Case {
        const char* text;
        std::optional<ShowTimesIn> choice;
    };
    // The keywords ignore case and outer blanks. Other text has to be a known zone name, and an
    // empty text is no choice at all rather than the default.
    const Case cases[] = {
        {"published", ShowTimesIn{}},
        {"LOCAL", ShowTimesIn{ShowTimesIn::Kind::machine, {}}},
        {" utc ", ShowTimesIn{ShowTimesIn::Kind::utc, {}}},
        {"Asia/Tokyo", ShowTimesIn{ShowTimesIn::Kind::zone, "Asia/Tokyo"}},
        {"Mars/Olympus", std::nullopt},
        {"asia/tokyo-ish", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, choice] : cases) {
        const auto read = parse_show_times_in(text);
        EXPECT_EQ(read, choice) << text;
        if (read) {
            // A choice written as text and read again must give the same choice; " utc " need not
            // come back letter for letter.
            EXPECT_EQ(parse_show_times_in(show_times_in_text(*read)), read) << text;
        }
    }
    // No target zone means rows are left as published, which differs from a target of UTC.
    EXPECT_EQ(target_zone(ShowTimesIn{}), std::nullopt);
    EXPECT_EQ(target_zone({ShowTimesIn::Kind::machine, {}}), machine_zone());
    EXPECT_EQ(target_zone({ShowTimesIn::Kind::utc, {}}), "UTC");

    const std::vector<EventRow> rows = {row_at(ymd(2026, 3, 10), "7:00am", "Australia/Perth"),
                                        row_at(ymd(2026, 3, 10), "All Day", "Australia/Perth")};
    EXPECT_EQ(rows_as_shown(rows, ShowTimesIn{}), rows);
    // Tokyo is an hour ahead of Perth, so 7:00am becomes 8:00am. The all-day row keeps its Perth
    // zone, so rows of one table can end up with different zones.
    const auto in_tokyo = rows_as_shown(rows, *parse_show_times_in("Asia/Tokyo"));
    ASSERT_EQ(in_tokyo.size(), 2u);
    EXPECT_EQ(in_tokyo[0].time, "8:00am");
    EXPECT_EQ(in_tokyo[1], rows[1]);
}

TEST(ZoneConversion, CaptionNamesTheZonesOfTheShownTimesWithTheirOffsets) {
    // A caption without any clock time uses the offset of the present moment, so the clock is held
    // in July to make that offset predictable.
    const base::clock::ScopedFixedTime pinned(ymd(2026, 7, 1));
    struct Case {
        const char* what;
        std::vector<EventRow> rows;
        std::string caption;
    };
    // Offsets come from the moments of the rows, in time order and not row order: the row of 9
    // March stands first, yet UTC-05:00 of 6 March is named first. The all-day January row has no
    // moment, so it gets the July offset UTC-04:00. Once a row has a clock time, all-day rows no
    // longer add their zone.
    const Case cases[] = {
        {"no rows", {}, ""},
        {"unstated zone",
         {row_at(ymd(2026, 3, 10), "7:00am", ""), row_at(ymd(2026, 3, 10), "All Day", "")},
         "Times as published; the page does not state its time zone"},
        {"one zone",
         {row_at(ymd(2026, 3, 10), "7:00am", "Australia/Perth"),
          row_at(ymd(2026, 3, 11), "9:00am", "Australia/Perth")},
         "Times in Australia/Perth (UTC+08:00)"},
        {"across a change of daylight saving, earliest first",
         {row_at(ymd(2026, 3, 9), "8:30am", "America/New_York"),
          row_at(ymd(2026, 3, 6), "8:30am", "America/New_York")},
         "Times in America/New_York (UTC-05:00 / UTC-04:00)"},
        {"converted clock times; all-day rows keep the page's zone",
         {row_at(ymd(2026, 3, 9), "11:00pm", "UTC"),
          row_at(ymd(2026, 3, 10), "All Day", "Australia/Perth")},
         "Times in UTC (UTC+00:00)"},
        {"no clock time: the offset now",
         {row_at(ymd(2026, 1, 5), "All Day", "America/New_York")},
         "Times in America/New_York (UTC-04:00)"},
        {"pages with and without a zone",
         {row_at(ymd(2026, 1, 5), "8:30am", "Europe/London"),
          row_at(ymd(2026, 2, 5), "8:30am", "")},
         "Times in Europe/London (UTC+00:00); others as published, their page does not state "
         "its time zone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_zone_caption(c.rows), c.caption) << c.what;
    }
}

} // namespace
} // namespace tidewell
