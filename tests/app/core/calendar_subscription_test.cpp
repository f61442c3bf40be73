/*
 * Checks the calendar file that a subscriber rereads: subscription_ics merges the earlier text, if
 * there is one, with the rows of one fetch and keeps the events that the alert rules pick. The
 * tests chain these calls, feeding the text of one into the next, so their order matters: what a
 * later call keeps depends on what the earlier ones left. NOW and TODAY are passed in, which lets
 * a test move time forward without waiting. write_subscription_file does the same work against a
 * path on disk and reports trouble in its failure field, which is empty on success.
 */
#include "app/core/calendar/calendar_subscription.hpp"
#include "support/ics_reading.hpp"
#include "support/scratch_files.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tidewell {
namespace {

using namespace std::chrono;
using nlohmann::json;

const CalendarDate TODAY = year{2026} / 3 / 4;
// Noon UTC, an hour and a half before an 8:30am New York release on the same day (13:30 UTC).
const sys_seconds NOW = sys_days{TODAY} + hours{12};

EventRow release(std::string currency, std::string event, std::string impact, CalendarDate day,
                 std::string time = "8:30am") {
    EventRow row;
    // The day is set both as a date and as text derived from it, so the two cannot disagree.
    row._date = day;
    row.date = iso_text(day);
    row.time = std::move(time);
    row.time_zone = "America/New_York";
    row.currency = std::move(currency);
    row.event = std::move(event);
    row.impact = impact_labelled(impact);
    return row;
}

AlertSettings watching(std::vector<std::string> watched, bool high = false) {
    AlertSettings rules;
    rules.watched = std::move(watched);
    rules.high_impact = high;
    // The lead is in minutes while alarms are read back in seconds before the start: 15 becomes
    // -900.
    rules.lead_minutes = 15;
    return rules;
}

std::vector<std::string> summaries(const std::string& text) {
    std::vector<std::string> found;
    const json read = test::read_ics(text);
    for (const json& event : read.at("events")) {
        found.push_back(event.at("summary"));
    }
    // Sorted so that the expected lists do not depend on the order of events in the file; they
    // must be written in alphabetical order.
    std::ranges::sort(found);
    return found;
}

// The week the first fetch brought: two watched releases, a High one and a Medium one.
std::vector<EventRow> site_week() {
    return {release("USD", "CPI m/m", "High", year{2026} / 3 / 4),
            release("USD", "Retail Sales m/m", "Medium", year{2026} / 3 / 5),
            release("EUR", "ECB Press Conference", "High", year{2026} / 3 / 5, "Tentative"),
            release("GBP", "GDP m/m", "Medium", year{2026} / 3 / 6)};
}

TEST(CalendarSubscription, HoldsWhatAlertsWithAlarmsAtTheLead) {
    const std::vector<EventRow> rows = site_week();
    // A watch key is source, currency and event name joined by bars. With the High rule on as
    // well, three of the four rows qualify: two as High, and Retail Sales, a Medium one, by its
    // key.
    const AlertSettings rules = watching({"Forex Factory|USD|Retail Sales m/m"}, true);
    const SubscriptionCalendar calendar =
        subscription_ics(std::nullopt, {"Forex Factory", rows}, rules, NOW, TODAY);
    EXPECT_EQ(calendar.events, 3U);

    const json events = test::read_ics(calendar.text).at("events");
    std::map<std::string, json> by_summary;
    // Keyed by summary, so the size check below also proves that no two events share one.
    for (const json& event : events) {
        by_summary[event.at("summary")] = event;
    }
    EXPECT_EQ(by_summary.size(), 3U);
    EXPECT_FALSE(by_summary.contains("GBP GDP m/m")); // Medium and not watched
    EXPECT_EQ(by_summary.at("USD CPI m/m").at("alarms"),
              json::array({{{"trigger_seconds", -900}, {"action", "DISPLAY"}}}));
    EXPECT_EQ(by_summary.at("USD Retail Sales m/m").at("alarms").size(), 1U);
    // A release without a clock time has no moment to alert before.
    EXPECT_TRUE(by_summary.at("EUR ECB Press Conference").at("alarms").empty());

    // Without the High rule only the watched release is left.
    EXPECT_EQ(
        summaries(subscription_ics(std::nullopt, {"Forex Factory", rows},
                                   watching({"Forex Factory|USD|Retail Sales m/m"}), NOW, TODAY)
                      .text),
        std::vector<std::string>{"USD Retail Sales m/m"});
}

TEST(CalendarSubscription, EarlierEventsStayUntilAFetchCoversThem) {
    const AlertSettings rules = watching({}, true);
    // nullopt stands for no earlier file. Only the text is kept, as that is all the next call gets
    // to know about this one.
    const std::string first =
        subscription_ics(std::nullopt, {"Forex Factory", site_week()}, rules, NOW, TODAY).text;

    // A fetch of the other calendar covers none of the site's events.
    const std::vector<EventRow> widget = {
        release("JPY", "BoJ Rate Decision", "High", year{2026} / 3 / 5, "23:00:00")};
    // The earlier text goes in with a fetch from the other source. Both High site events must
    // survive although no row in this fetch mentions them.
    const std::string second =
        subscription_ics(first, {"FX Street", widget}, rules, NOW + hours{1}, TODAY).text;
    EXPECT_EQ(summaries(second),
              (std::vector<std::string>{"EUR ECB Press Conference", "JPY BoJ Rate Decision",
                                        "USD CPI m/m"}));

    // Today's site fetch no longer lists CPI (moved or dropped): it goes; the press conference
    // on another day stays.
    const std::vector<EventRow> today_rows = {
        release("CAD", "Rate Statement", "High", year{2026} / 3 / 4, "10:00am")};
    // This fetch holds rows for 4 March only, so it speaks for the site on that day alone. The
    // events on 5 March stay, one from the site on an uncovered day and one from the other source.
    const std::string third =
        subscription_ics(second, {"Forex Factory", today_rows}, rules, NOW + hours{2}, TODAY).text;
    EXPECT_EQ(summaries(third),
              (std::vector<std::string>{"CAD Rate Statement", "EUR ECB Press Conference",
                                        "JPY BoJ Rate Decision"}));

    // The High rule switched off: the kept events alert no longer and go too; a changed lead
    // reaches the alarms of kept events.
    AlertSettings watch_boj = watching({"FX Street|JPY|BoJ Rate Decision"});
    watch_boj.lead_minutes = 30;
    const json fourth = test::read_ics(
        subscription_ics(third, {"Forex Factory", today_rows}, watch_boj, NOW, TODAY).text);
    ASSERT_EQ(fourth.at("events").size(), 1U);
    EXPECT_EQ(fourth.at("events")[0].at("summary"), "JPY BoJ Rate Decision");
    // The kept event came from the earlier text with a 15 minute alarm; it must be rewritten to
    // the new lead, 30 times 60 seconds.
    EXPECT_EQ(fourth.at("events")[0].at("alarms")[0].at("trigger_seconds"), -1800);

    // A week on, the kept events have passed out of the file.
    const CalendarDate later = year{2026} / 3 / 13;
    // The High rule still holds and the fetch is empty, so neither can remove the events. Their
    // age does: they lie eight and nine days before 13 March.
    EXPECT_TRUE(summaries(subscription_ics(third, {"Forex Factory", {}}, rules,
                                           sys_days{later} + hours{1}, later)
                              .text)
                    .empty());
}

TEST(CalendarSubscription, StampChangesOnlyWithTheEvent) {
    const AlertSettings rules = watching({}, true);
    std::vector<EventRow> rows = {release("USD", "CPI m/m", "High", TODAY)};
    const std::string first =
        subscription_ics(std::nullopt, {"Forex Factory", rows}, rules, NOW, TODAY).text;
    const std::string again =
        subscription_ics(first, {"Forex Factory", rows}, rules, NOW + minutes{5}, TODAY).text;
    // The whole text must match although five minutes have passed, so the time of writing may not
    // appear anywhere for an unchanged event.
    EXPECT_EQ(again, first);

    rows[0].published_actual = "0.4%";
    rows[0].actual = "0.4";
    const json arrived = test::read_ics(
        subscription_ics(again, {"Forex Factory", rows}, rules, NOW + minutes{10}, TODAY).text);
    const json& event = arrived.at("events").at(0);
    // NOW plus ten minutes, 12:10 UTC: the new actual counts as a change, so the event takes the
    // time of this call.
    EXPECT_EQ(event.at("stamp"), "20260304T121000Z");
    EXPECT_NE(event.at("description").get<std::string>().find("Actual: 0.4%"), std::string::npos);
    // The UID must outlast the change, or a subscriber would see a second event instead of an
    // update.
    EXPECT_EQ(event.at("uid"), test::read_ics(first).at("events").at(0).at("uid"));
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CalendarSubscriptionFile, WritesIntoNewFoldersAndLeavesForeignFilesAlone) {
    const test::TempFolder folder;
    const std::vector<EventRow> rows = site_week();
    const AlertSettings rules = watching({}, true);
    // The two folders between the scratch folder and the file do not exist yet, so the write has
    // to create them.
    const auto file = folder.path() / "data" / "Tidewell" / "tidewell.ics";
    const SubscriptionWrite written =
        write_subscription_file(file, {"Forex Factory", rows}, rules, NOW, TODAY);
    ASSERT_EQ(written.failure, std::nullopt);
    // The two High rows of the week; the Medium ones are neither watched nor covered by the High
    // rule.
    EXPECT_EQ(written.events, 2U);
    EXPECT_EQ(summaries(read_file(file)).size(), 2U);
    // Written again over its own earlier text.
    ASSERT_EQ(write_subscription_file(file, {"Forex Factory", rows}, rules, NOW, TODAY).failure,
              std::nullopt);

    // Another program's calendar at that path is never replaced.
    const auto foreign = folder.path() / "mine.ics";
    // Well-formed calendar text with a different PRODID, so the refusal has to rest on who wrote
    // the file and not on a parse error.
    const std::string theirs = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Someone//EN\r\n"
                               "END:VCALENDAR\r\n";
    // Binary mode keeps the line ends as given, and the temporary stream closes with this
    // statement, so the text is in place before the write is tried.
    std::ofstream(foreign, std::ios::binary) << theirs;
    const auto refused =
        write_subscription_file(foreign, {"Forex Factory", rows}, rules, NOW, TODAY).failure;
    // Dereferencing an empty optional is undefined, so the test stops here if no reason came back.
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("not a calendar file Tidewell wrote"), std::string::npos);
    // Compared in full: a refused write may not alter, cut short or add to the other file.
    EXPECT_EQ(read_file(foreign), theirs);

    // A folder in the file's place: the reason, and nothing changed.
    const auto blocked = folder.path() / "blocked.ics";
    std::filesystem::create_directory(blocked);
    EXPECT_TRUE(write_subscription_file(blocked, {"Forex Factory", rows}, rules, NOW, TODAY)
                    .failure.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

} // namespace
} // namespace tidewell
