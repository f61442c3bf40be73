/*
 * Checks how the records of the two calendar sources become table rows. Records are filled by
 * hand, passed to _normalize_orrery_event or _normalize_quillon_event, and the rows are compared
 * as a whole or column by column. The first source gives dates without a year, so a year and
 * sometimes a month hint go in with the record, and its values are numbers beside published texts.
 * The second gives one stamp for date and time, and its values are texts.
 */
#include "app/core/fetch/normalize.hpp"
#include "orrery/calendar_conversions.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tidewell {
namespace {

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Blanks around texts are trimmed, the no-break space and the tab among them. The year completes
// Mon Jan 5 to 2026-01-05. An integer 0 forecast and a 0.0 actual without a published text leave
// their columns empty, while 0.5 is shown. The published texts are carried over beside the values,
// so 215K is kept although the consensus column is empty.
TEST(NormalizeOrreryEvent, FillsEveryColumn) {
    orrery::CalendarRecord record;
    record.date = "Mon Jan 5";
    record.time = " 8:30am ";
    record.currency = "\u00A0USD ";
    record.name = "  Non-Farm Payrolls\t";
    record.forecast = 0LL;
    record.previous = 0.5;
    record.actual = 0.0;
    record.impact = "High";
    record.outcome = "worse";
    record.published = {"", "215K", "0.50%"};
    record.indicator_id = "75";

    EventRow expected;
    expected.date = "2026-01-05";
    expected.time = "8:30am";
    expected.event = "Non-Farm Payrolls";
    expected.country = "";
    expected.currency = "USD";
    expected.consensus = "";
    expected.previous = "0.5";
    expected.actual = "";
    expected._date = ymd(2026, 1, 5);
    expected.impact = Impact::high;
    expected.outcome = Outcome::worse;
    expected.published_actual = "";
    expected.published_consensus = "215K";
    expected.published_previous = "0.50%";
    expected.indicator_id = "75";
    EXPECT_EQ(_normalize_orrery_event(record, {.year = 2026}), expected);
    // Moved out of the record, the texts give the same row.
    EXPECT_EQ(_normalize_orrery_event(orrery::CalendarRecord(record), {.year = 2026}), expected);
}

// A record moved into its row gives the row its copy gives, texts trimmed or not, long or short,
// the time with or without a value.
TEST(NormalizeOrreryEvent, MovedRecordGivesTheSameRow) {
    // Far longer than the characters a string can hold inside itself, so moving it hands over its
    // buffer while copying allocates a new one.
    const std::string long_name(1350, 'n');
    // Sets the texts that get trimmed or parsed; nullopt as the time differs from an empty text
    // and must be accepted too.
    auto record_of = [](std::string date, std::optional<std::string> time, std::string currency,
                        std::string name) {
        orrery::CalendarRecord record;
        record.date = std::move(date);
        record.time = std::move(time);
        record.currency = std::move(currency);
        record.name = std::move(name);
        return record;
    };
    // Covers a long name that needs no trimming, the same name with a blank on both sides, and a
    // record with neither date nor time.
    const std::vector<orrery::CalendarRecord> records = {
        record_of("Tue Jan 6", std::nullopt, "EUR", long_name),
        record_of("Jan 6", "All Day", "", " " + long_name + " "),
        record_of("", "", " GBP", "CPI y/y"),
    };
    for (const auto& record : records) {
        // Works on a copy so that the record from the list stays whole for the failure message.
        // The published texts are set before the second copy is taken, so both calls start from
        // equal records.
        orrery::CalendarRecord moved = record;
        moved.published = {"0.3%", "0.2%", "0.1%"};
        orrery::CalendarRecord copied = moved;
        EXPECT_EQ(_normalize_orrery_event(std::move(moved), {.year = 2026}),
                  _normalize_orrery_event(copied, {.year = 2026}))
            << record.name.substr(0, 20);
    }
}

// A date that cannot be completed leaves both the text and the hidden date empty, and the rest of
// the row is still filled.
TEST(NormalizeOrreryEvent, DatesThatCannotBeCompleted) {
    struct Case {
        std::string date;
        int year;
        std::optional<int> hint;
        std::string expected_date;
    };
    // February 29 exists in 2028 but not in 2027. A month hint has to agree with the month in the
    // text: Jan 31 with hint 2 gives no date, with hint 1 it gives 2026-01-31.
    const std::vector<Case> cases = {
        {"", 2026, std::nullopt, ""},
        {"Jan", 2026, std::nullopt, ""},
        {"Feb 29", 2027, std::nullopt, ""},
        {"Feb 29", 2028, std::nullopt, "2028-02-29"},
        {"Jan 31", 2026, 2, ""},
        {"Jan 31", 2026, 1, "2026-01-31"},
    };
    for (const auto& c : cases) {
        orrery::CalendarRecord record;
        record.date = c.date;
        record.name = "Bank Holiday";
        record.actual = 1.25;
        const EventRow row =
            _normalize_orrery_event(record, {.year = c.year, .month_hint = c.hint});
        EXPECT_EQ(row.date, c.expected_date) << c.date;
        // The hidden date must be there exactly when the text is, so that sorting and display
        // cannot part ways.
        EXPECT_EQ(row._date.has_value(), !c.expected_date.empty()) << c.date;
        if (row._date) {
            EXPECT_EQ(iso_text(*row._date), row.date);
        }
        // The other columns are filled whatever the date gave.
        EXPECT_EQ(row.event, "Bank Holiday");
        EXPECT_EQ(row.actual, "1.25");
        EXPECT_EQ(row.time, "");
    }
}

// Each value column shows the number the client read from the published text; a text whose
// number does not fit a double shows as published.
TEST(NormalizeOrreryEvent, ValuesAsTheirNumbersOrTheirText) {
    // The suffix is dropped from the shown number, 215K to 215. 1e400 is too large for a double
    // and stays as text, while 1e-400 is too small and becomes 0. A published 0.0% shows as 0,
    // unlike an empty text, which stays empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2.5%", "2.5"},    {"-0.5", "-0.5"},     {"215K", "215"},
        {"1e400", "1e400"}, {"-1e400", "-1e400"}, {"1.5e999K", "1.5e999K"},
        {"1e-400", "0"},    {"0.0%", "0"},        {"", ""},
    };
    for (const auto& [published, shown] : cases) {
        orrery::CalendarRecord record;
        record.name = "CPI";
        // The number comes from the client's own conversion, so the test covers the pair as they
        // work together, not a number typed in by hand.
        const orrery::RecordNumber number =
            orrery::calendar_conversions::convert_to_float(published);
        record.actual = number;
        record.forecast = number;
        record.previous = number;
        record.published = {published, published, published};
        const EventRow row = _normalize_orrery_event(record, {.year = 2026});
        EXPECT_EQ(row.actual, shown) << published;
        EXPECT_EQ(row.consensus, shown) << published;
        EXPECT_EQ(row.previous, shown) << published;
    }
}

// The stamp is trimmed first and then cut at its first space; what follows is the time, unchanged.
TEST(NormalizeQuillonEvent, SplitsAtTheFirstBlankOnly) {
    struct Case {
        std::string stamp;
        std::string date;
        std::string time;
        std::optional<CalendarDate> hidden;
    };
    // With two spaces between the parts the second one stays in front of the time. A tab does not
    // separate, so the whole text is read as a date, fails, and leaves no time either. Where a
    // space is found but the date is wrong, as with dashes or February 30, the time is kept
    // without a date.
    const std::vector<Case> cases = {
        {"2026.01.06 14:30:00", "2026-01-06", "14:30:00", ymd(2026, 1, 6)},
        {"2026.1.6", "2026-01-06", "", ymd(2026, 1, 6)},
        {"2026.01.06  14:30:00", "2026-01-06", " 14:30:00", ymd(2026, 1, 6)},
        {"  2026.01.06 14:30:00  ", "2026-01-06", "14:30:00", ymd(2026, 1, 6)},
        {"2026.01.06\t14:30:00", "", "", std::nullopt},
        {"", "", "", std::nullopt},
        {"2026-01-06 14:30:00", "", "14:30:00", std::nullopt},
        {"2026.02.30 09:00:00", "", "09:00:00", std::nullopt},
    };
    // The remaining fields are the same for each stamp, which shows that a bad date does not touch
    // them. An actual made of a no-break space alone comes out empty.
    for (const auto& c : cases) {
        quillon::WidgetRecord record;
        record.date = c.stamp;
        record.event = " CPI ";
        record.country = "United States ";
        record.country_code = "US";
        record.currency = " USD";
        record.consensus = " 0.3% ";
        record.previous = "0.2%";
        record.actual = "\u00A0";
        record.impact = "Medium";
        record.outcome = "worse";
        record.indicator_id = "/event/cpi";

        EventRow expected;
        expected.date = c.date;
        expected.time = c.time;
        expected.event = "CPI";
        expected.country = "United States";
        expected.currency = "USD";
        expected.consensus = "0.3%";
        expected.previous = "0.2%";
        expected.actual = "";
        expected._date = c.hidden;
        expected.impact = Impact::medium;
        expected.outcome = Outcome::worse;
        // The widget's value texts are both the values and the texts as published.
        expected.published_consensus = "0.3%";
        expected.published_previous = "0.2%";
        expected.published_actual = "";
        expected.indicator_id = "/event/cpi";
        EXPECT_EQ(_normalize_quillon_event(record), expected) << "'" << c.stamp << "'";
    }
}

// The stamp of an event without a time also reads 00:00:00, just like a real midnight release. The
// untimed mark is what tells them apart, so it must pass through to the row while the time text
// stays.
TEST(NormalizeQuillonEvent, KeepsTheMarkOfAMissingTime) {
    quillon::WidgetRecord record;
    record.date = "2026.01.06 00:00:00";
    record.untimed = true;
    const EventRow row = _normalize_quillon_event(record);
    EXPECT_EQ(row.time, "00:00:00");
    EXPECT_TRUE(row.untimed);
    record.untimed = false;
    EXPECT_FALSE(_normalize_quillon_event(record).untimed);
}

// Empty input must not produce half-filled columns or a made-up date.
TEST(NormalizeQuillonEvent, EmptyRecordGivesEmptyRow) {
    EXPECT_EQ(_normalize_quillon_event(quillon::WidgetRecord{}), EventRow{});
}

} // namespace
} // namespace tidewell
