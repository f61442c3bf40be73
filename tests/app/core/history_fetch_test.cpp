// Fetched pages into the history archive: the calendar site's reference day page among weeks of
// pages of our own, fetched through the real client from a stand-in service on 127.0.0.1.
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/history/history_archive.hpp"
#include "base/clock.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"
#include "support/scraping_service.hpp"
#include "support/scratch_files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tidewell::history {
namespace {

using namespace std::chrono;
using nlohmann::json;

// One event in the shape of the calendar state, with the value texts passed as published. The code
// in actualBetterWorse follows from the actual text: 0 while it is empty, 2 once there is a
// figure, so an unreleased event cannot carry a judged outcome by mistake. The revision is empty
// unless a caller gives one.
json state_event(long long id, long long indicator, const std::string& name,
                 const std::string& currency, const std::string& time, const std::string& actual,
                 const std::string& forecast, const std::string& previous,
                 const std::string& revision = "") {
    return {{"id", id},
            {"ebaseId", indicator},
            {"name", name},
            {"currency", currency},
            {"timeLabel", time},
            {"impactClass", "icon--ff-impact-ora"},
            {"actual", actual},
            {"forecast", forecast},
            {"previous", previous},
            {"revision", revision},
            {"actualBetterWorse", actual.empty() ? 0 : 2}};
}

// A full calendar page of our own in Perth time whose table the browser did not draw: the
// records come from its calendar state.
std::string site_page(const json& days) {
    // The days go in through dump(), whose JSON text is also a valid JavaScript literal, so the
    // script reads like a real page's. The timezone_name set here is what the archived rows must
    // later show as their zone.
    return "<html><head><script>window.FF = {\n  timezone_name: 'Australia/Perth',\n};</script>"
           "<script>window.calendarComponentStates[1] = {days: " +
           days.dump() +
           "};</script></head><body><section class=\"sidebar\"></section><section "
           "class=\"content calendar\"><table class=\"calendar__table\"></table></section>"
           "</body></html>";
}

// Two events under indicator ids 10 and 75, the ids the later checks look up. They stand in page
// order, not time order: the 10:30pm figure comes before the 8:15pm one.
json week_of_aug_24() {
    return json::array({{{"date", "Wed <span>Aug 26</span>"},
                         {"events",
                          {state_event(9001, 10, "Crude Oil Inventories", "USD", "10:30pm", "-2.4M",
                                       "-1.1M", "3.0M"),
                           state_event(9002, 75, "ADP Non-Farm Employment Change", "USD", "8:15pm",
                                       "44K", "50K", "41K")}}}});
}

// The week after the reference day, before and after the oil figures came out: the second
// fetch shows the previous value revised.
json week_of_sep_7(bool released) {
    // Both variants carry event id 9101, so the second fetch describes the same release and must
    // update it instead of adding another. The previous text stays -4.5M in both; the released one
    // adds -4.3M as its revision, and that is how a current and a first previous value come to
    // differ.
    return json::array(
        {{{"date", "Wed <span>Sep 9</span>"},
          {"events",
           {state_event(9101, 10, "Crude Oil Inventories", "USD", "10:30pm", released ? "1.2M" : "",
                        "-0.9M", "-4.5M", released ? "-4.3M" : "")}}}});
}

// Serves one page and fetches it as if on the given day. The clock is pinned to local noon of that
// day and the page is put in place before the fetch starts, since both are inputs of the fetch.
// The page's dates, such as Wed Aug 26, name no year themselves.
std::vector<EventRow> fetch_on(test::ScrapingService& service, CalendarDate today,
                               std::string page) {
    // Holds until the function returns, so the next fetch can pin a different day.
    const base::clock::ScopedFixedTime pinned(local_days{today} + hours{12});
    service.set_site_page(std::move(page));
    FetchContext context;
    context.api_key = "key";
    context.endpoints = service.endpoints();
    test::ConsoleCapture console;
    return fetch_events("Forex Factory", "week", std::nullopt, std::nullopt, context);
}

TEST(HistoryOfFetches, TheReferenceDayPageAmongWeeksOfOurOwn) {
    // Without the shared pages there is nothing to compare with, so the test is skipped, not
    // failed.
    const auto fixtures = test::shared_fixtures_dir();
    if (!fixtures) {
        GTEST_SKIP() << "the shared reference pages are not beside the project";
    }
    const std::string day_page = test::read_file(*fixtures / "calendar-site-day-page.html");
    test::ScrapingService service;
    test::TempFolder folder;
    OpenedArchive opened = Archive::open(folder.path() / HISTORY_FILE_NAME);
    // Must stop the test here: the next statement dereferences the archive.
    ASSERT_TRUE(opened.archive);
    Archive& archive = *opened.archive;

    // Fetched out of order, the week after twice.
    const std::vector<std::pair<CalendarDate, std::string>> fetches = {
        {year{2026} / 9 / 8, site_page(week_of_sep_7(false))},
        {year{2026} / 9 / 2, day_page},
        {year{2026} / 8 / 25, site_page(week_of_aug_24())},
        {year{2026} / 9 / 10, site_page(week_of_sep_7(true))},
    };
    // Four writes, but the pages of September 8 and 10 hold the same event, so the later one must
    // not raise the count. An empty fetch ends the test at once, because the totals below would
    // then say nothing about the archive.
    for (const auto& [today, page] : fetches) {
        const auto rows = fetch_on(service, today, page);
        ASSERT_FALSE(rows.empty());
        archive.write_fetch("Forex Factory", rows);
    }
    // The reference page's 16 events, two of our first week and one of the week after.
    EXPECT_EQ(archive.release_count(), 19);

    // The name alone is enough, and it must give one indicator although three different pages
    // carried it. Its calendar_id is the page's ebaseId as text.
    const auto crude = archive.find_indicators({"Crude Oil Inventories"});
    ASSERT_EQ(crude.size(), 1u);
    EXPECT_EQ(crude[0].calendar_id, "10");
    // The expected list below is compared by index, so the order asked for here has to match it,
    // whatever order the pages were fetched in.
    const auto releases = archive.releases(crude[0].id, ReleaseOrder::oldest_first);
    // Also guards the indexing of releases in the loop and in the revision check after it.
    ASSERT_EQ(releases.size(), 3u);
    // The date, zone, moment and values expected of one oil release. The three parts of an
    // ArchivedValue are the plain number text, the text as published and the scaled number: 3.0M
    // becomes 3, 3.0M and 3000000. first_previous is the previous value before a revision and
    // equals previous where there was none.
    struct Expected {
        std::string date;
        std::string time_zone;
        std::optional<sys_seconds> utc;
        ArchivedValue actual;
        ArchivedValue consensus;
        ArchivedValue previous;
        ArchivedValue first_previous;
    };
    // Perth is eight hours ahead of UTC, so 10:30pm there is 14:30 UTC on the same date. Without a
    // zone no moment can be worked out, hence the nullopt in the middle entry. Only the last entry
    // has differing previous values, -4.3M now and -4.5M at first.
    const std::vector<Expected> expected = {
        {"2026-08-26",
         "Australia/Perth",
         sys_days{year{2026} / 8 / 26} + hours{14} + minutes{30},
         {"-2.4", "-2.4M", -2.4e6},
         {"-1.1", "-1.1M", -1.1e6},
         {"3", "3.0M", 3e6},
         {"3", "3.0M", 3e6}},
        // The reference page is the bare table: its zone is unknown.
        {"2026-09-02",
         "",
         std::nullopt,
         {"-4.5", "-4.5M", -4.5e6},
         {"-0.4", "-0.4M", -0.4e6},
         {"0.1", "0.1M", 0.1e6},
         {"0.1", "0.1M", 0.1e6}},
        {"2026-09-09",
         "Australia/Perth",
         sys_days{year{2026} / 9 / 9} + hours{14} + minutes{30},
         {"1.2", "1.2M", 1.2e6},
         {"-0.9", "-0.9M", -0.9e6},
         {"-4.3", "-4.3M", -4.3e6},
         {"-4.5", "-4.5M", -4.5e6}},
    };
    // The time text is the same for the three releases and stays as the page wrote it; the zone
    // and the moment are kept beside it.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ArchivedRelease& release = releases[i];
        EXPECT_EQ(release.row.date, expected[i].date) << i;
        EXPECT_EQ(release.row.time, "10:30pm") << i;
        EXPECT_EQ(release.row.time_zone, expected[i].time_zone) << i;
        EXPECT_EQ(release.utc, expected[i].utc) << i;
        EXPECT_EQ(release.actual, expected[i].actual) << i;
        EXPECT_EQ(release.consensus, expected[i].consensus) << i;
        EXPECT_EQ(release.previous, expected[i].previous) << i;
        EXPECT_EQ(release.first_previous, expected[i].first_previous) << i;
    }
    // Relies on oldest_first: index 2 is the September 9 release, where -4.5M became -4.3M.
    EXPECT_TRUE(releases[2].previous_revised());

    // The same indicator, by the calendar's id, on our page and the reference page.
    const auto adp = archive.find_indicators({"adp non-farm employment change", "USD"});
    // The query is in lower case and the pages use capitals, so the name is matched without regard
    // to case. One result shows that the releases of both pages were joined under id 75.
    ASSERT_EQ(adp.size(), 1u);
    EXPECT_EQ(adp[0].calendar_id, "75");
    // Newest first this time, so the reference page's release comes before the one from our own
    // August page.
    const auto adp_releases = archive.releases(adp[0].id, ReleaseOrder::newest_first);
    ASSERT_EQ(adp_releases.size(), 2u);
    EXPECT_EQ(adp_releases[0].row.date, "2026-09-02");
    EXPECT_EQ(adp_releases[0].actual.published, "38K");
    EXPECT_EQ(adp_releases[0].actual.number, 38e3);
    EXPECT_EQ(adp_releases[0].row.outcome, Outcome::worse);
    EXPECT_EQ(adp_releases[1].row.date, "2026-08-26");

    // None of our own pages has this event, so the indicator, its currency and its id come from
    // the reference page alone.
    const auto gdp = archive.find_indicators({"GDP q/q"});
    ASSERT_EQ(gdp.size(), 1u);
    EXPECT_EQ(gdp[0].currency, "AUD");
    EXPECT_EQ(gdp[0].calendar_id, "31");
}

} // namespace
} // namespace tidewell::history
