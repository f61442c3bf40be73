/*
 * Checks calendar export by a round trip: events_ics turns rows into iCalendar text,
 * test::read_ics parses that text into JSON, and the expectations look at the parsed fields. The
 * tests on rows start from the payrolls() row and change only the fields under test, so a
 * difference in the output can be traced to them. STAMP is passed in as the time of export, which
 * keeps the results independent of the clock. The UID tests compare separate exports with each
 * other, because a calendar program recognises an event it already has by its UID.
 */
#include "app/core/calendar/calendar_ics.hpp"
#include "support/ics_reading.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewell {
namespace {

using namespace std::chrono;
using nlohmann::json;

// 09:00 UTC on 5 March 2026, which the stamp field must show as 20260305T090000Z.
const sys_seconds STAMP = sys_days{year{2026} / 3 / 5} + hours{9};

// Non-Farm Employment Change as the calendar site lists it, in New York time.
EventRow payrolls() {
    EventRow row;
    row.date = "2026-03-06";
    row._date = year{2026} / 3 / 6;
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    row.currency = "USD";
    row.event = "Non-Farm Employment Change";
    row.impact = Impact::high;
    row.consensus = "160000";
    row.previous = "150000";
    // The published texts differ from the plain numbers on purpose: the description must show
    // 160K, so a mix-up with 160000 would be caught.
    row.published_consensus = "160K";
    row.published_previous = "150K";
    row.indicator_id = "73";
    return row;
}

// Returns a copy, since the parsed document is a temporary that ends with this statement. at()
// throws if there is no events key, which fails the calling test.
json events_of(const std::string& text) {
    return test::read_ics(text).at("events");
}

TEST(CalendarExport, TimedReleaseReadsBackWithEveryField) {
    EventRow row = payrolls();
    row.actual = "256000";
    row.published_actual = "256K";
    const IcsCalendar calendar = events_ics("Forex Factory", {row}, STAMP);
    EXPECT_EQ(calendar.events, 1U);

    const json read = test::read_ics(calendar.text);
    EXPECT_EQ(read.at("version"), "2.0");
    EXPECT_EQ(read.at("prodid"), std::string(ICS_PRODUCT_ID));
    // ASSERT stops the test here on a wrong count, before the element access below could run past
    // the end.
    ASSERT_EQ(read.at("events").size(), 1U);
    const json& event = read.at("events")[0];
    // The UID is made of the source name in lower case with hyphens, the indicator id after "id",
    // the release day and a fixed ending.
    EXPECT_EQ(event.at("uid"), "forex-factory-id73-20260306@tidewell");
    EXPECT_EQ(event.at("summary"), "USD Non-Farm Employment Change");
    // 8:30 in New York before daylight saving starts is 13:30 UTC.
    EXPECT_EQ(event.at("start"), (json{{"kind", "utc"}, {"value", "2026-03-06T13:30:00"}}));
    EXPECT_EQ(event.at("description"), "Impact: High\nConsensus: 160K\nPrevious: 150K\n"
                                       "Actual: 256K\nSource: Forex Factory");
    EXPECT_EQ(event.at("categories"), json::array({"High"}));
    EXPECT_EQ(event.at("stamp"), "20260305T090000Z");
    EXPECT_TRUE(event.at("alarms").empty());
    EXPECT_EQ(read.at("bare_newlines"), 0);
}

TEST(CalendarExport, AwkwardTextIsEscapedAndLongLinesFolded) {
    EventRow row = payrolls();
    // With no id the UID has to be built from the currency and name, so the awkward name goes
    // through that path too.
    row.indicator_id.clear();
    row.event = "Fed Chair \"Powell\" Speaks, Q&A; Testimony\nbefore the Senate Banking "
                "Committee on the Semiannual Monetary Policy Report – Überblick";
    row.published_consensus = "1,5%; est.";
    const std::string text = events_ics("Forex Factory", {row}, STAMP).text;

    const json read = test::read_ics(text);
    const json& event = read.at("events").at(0);
    // The parsed summary must equal the original text, with its quotes, line break and non-ASCII
    // letters; folding and escaping may leave no trace.
    EXPECT_EQ(event.at("summary"), "USD " + row.event);
    EXPECT_NE(event.at("description").get<std::string>().find("Consensus: 1,5%; est.\n"),
              std::string::npos);
    // The iCalendar limit is 75 octets a line, and the dash and the Ü take more than one octet
    // each in UTF-8.
    EXPECT_LE(read.at("longest_line").get<int>(), 75);
    EXPECT_EQ(read.at("bare_newlines"), 0);
    // Escaped as the format wants, not merely readable by a lenient parser.
    EXPECT_NE(text.find("Speaks\\, Q&A\\; Testimony\\nbefore"), std::string::npos);
}

// Rows that have no release instant are dated events, never a made-up midnight.
TEST(CalendarExport, RowsWithoutAReleaseInstantAreWholeDays) {
    struct Case {
        const char* what;
        std::string time;
        std::string zone;
        bool untimed;
        const char* time_line; // expected in the description, or nullptr
    };
    const std::vector<Case> cases = {
        {"widget row without a time", "00:00:00", "America/New_York", true, nullptr},
        {"all day", "All Day", "America/New_York", false, nullptr},
        {"tentative", "Tentative", "America/New_York", false, nullptr},
        {"clock time, zone unknown", "8:30am", "", false,
         "Time: 8:30am as published (time zone not stated)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventRow row = payrolls();
        row.time = c.time;
        row.time_zone = c.zone;
        row.untimed = c.untimed;
        const json event = events_of(events_ics("FX Street", {row}, STAMP).text).at(0);
        EXPECT_EQ(event.at("start"), (json{{"kind", "date"}, {"value", "2026-03-06"}}));
        // The end date of a whole-day event is exclusive, so one day on 6 March ends on 7 March.
        EXPECT_EQ(event.at("end"), "2026-03-07");
        const std::string description = event.at("description");
        // Compares two booleans: a "Time:" line must be there exactly when the case expects one,
        // so a stray line fails as well as a lacking one.
        EXPECT_EQ(description.find("Time:") != std::string::npos, c.time_line != nullptr);
        if (c.time_line != nullptr) {
            EXPECT_NE(description.find(c.time_line), std::string::npos);
        }
    }
}

TEST(CalendarExport, UndatedRowsAreLeftOut) {
    EventRow undated = payrolls();
    // Both forms of the date are cleared, so the row has no day left to be placed on.
    undated._date.reset();
    undated.date.clear();
    const IcsCalendar calendar = events_ics("Forex Factory", {undated, payrolls()}, STAMP);
    EXPECT_EQ(calendar.events, 1U);
    EXPECT_EQ(events_of(calendar.text).size(), 1U);
}

TEST(CalendarExport, UidStaysAcrossFetchesAndViews) {
    EventRow before = payrolls();
    EventRow after = payrolls();
    after.published_actual = "256K";
    after.actual = "256000";
    const auto uid_of = [](std::string_view source, const EventRow& row) {
        return events_of(events_ics(source, {row}, STAMP).text).at(0).at("uid").get<std::string>();
    };
    // The same release exported before and after its actual came out.
    EXPECT_EQ(uid_of("Forex Factory", before), uid_of("Forex Factory", after));

    // A release both calendars list is one event under the calendar site's id, whether the
    // view was the site alone or both.
    EventRow merged = after;
    // Marks the row as listed by both calendars. The UID must then follow the calendar site even
    // though the view passed in is "Both".
    merged.sources = RowSources::both;
    EXPECT_EQ(uid_of("Both", merged), uid_of("Forex Factory", before));
    EXPECT_NE(events_of(events_ics("Both", {merged}, STAMP).text)
                  .at(0)
                  .at("description")
                  .get<std::string>()
                  .find("Sources: Forex Factory, FX Street"),
              std::string::npos);

    // Without an id: currency and name decide, each part of the UID.
    EventRow named = before;
    named.indicator_id.clear();
    EventRow other_currency = named;
    other_currency.currency = "CAD";
    // Two separate exports of one row: the UID may hold nothing random or counted across calls.
    EXPECT_EQ(uid_of("Forex Factory", named), uid_of("Forex Factory", named));
    EXPECT_NE(uid_of("Forex Factory", named), uid_of("Forex Factory", other_currency));
    EXPECT_NE(uid_of("Forex Factory", named), uid_of("FX Street", named));
    EventRow next_month = named;
    // Only _date moves and the date text stays at 6 March, so the day in the UID must come from
    // _date.
    next_month._date = year{2026} / 4 / 3;
    EXPECT_NE(uid_of("Forex Factory", named), uid_of("Forex Factory", next_month));

    // An id that is an address becomes a hash, never text a calendar could trip on.
    EventRow linked = before;
    linked.indicator_id = "https://www.fxstreet.com/economic-calendar/event/9cdf56fd-99e4";
    const std::string linked_uid = uid_of("FX Street", linked);
    EXPECT_EQ(linked_uid.find('/'), std::string::npos);
    // Hashing replaces the id part alone; the day and the fixed ending stay readable.
    EXPECT_TRUE(linked_uid.ends_with("-20260306@tidewell"));
}

TEST(CalendarExport, RepeatedReleaseGetsItsOwnUid) {
    const json events =
        events_of(events_ics("Forex Factory", {payrolls(), payrolls()}, STAMP).text);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].at("uid"), "forex-factory-id73-20260306@tidewell");
    // The first of two equal rows keeps the plain UID and the second gets -2 after the day. With
    // one shared UID a calendar program would take them for a single event.
    EXPECT_EQ(events[1].at("uid"), "forex-factory-id73-20260306-2@tidewell");
}

TEST(CalendarExport, FileNameNamesSourceAndDay) {
    EXPECT_EQ(ics_file_name("FX Street", year{2026} / 3 / 10), "tidewell-fx-street-2026-03-10.ics");
}

} // namespace
} // namespace tidewell
