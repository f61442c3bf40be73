// When the window fetches on its own, and which release comes next.
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/release_moment.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// New York has been on daylight time since 8 March 2026, four hours behind UTC, so a row at 8:30am
// there falls at 12:30 UTC. Moving this day before the change would shift the expected moments by
// an hour.
constexpr CalendarDate MARCH_10{year{2026}, month{3}, day{10}};

// Takes UTC clock times on the shared day, so expected moments don't depend on the zone of the
// machine running the tests.
sys_seconds utc(int hour, int minute, int second = 0) {
    return sys_days{MARCH_10} + hours{hour} + minutes{minute} + seconds{second};
}

// An empty `actual` makes the release open, still waiting for its value. Consensus and previous
// stay empty, so the planner expects no figure and reads the row once; tests that want retries set
// one of those fields themselves.
EventRow release(std::string time, std::string zone, std::string actual = {},
                 std::string event = "Event") {
    EventRow row;
    row._date = MARCH_10;
    row.date = "2026-03-10";
    row.time = std::move(time);
    row.time_zone = std::move(zone);
    row.actual = std::move(actual);
    row.event = std::move(event);
    row.currency = "USD";
    return row;
}

TEST(RefreshPlan, MenuLabelsReadAsModes) {
    EXPECT_EQ(refresh_mode_for("Off"), RefreshMode::off);
    EXPECT_EQ(refresh_mode_for("Every 15 minutes"), RefreshMode::every_15_minutes);
    EXPECT_EQ(refresh_mode_for("At releases"), RefreshMode::at_releases);
    // The label must match exactly: a lower-case first letter gives no mode rather than a near
    // match.
    EXPECT_EQ(refresh_mode_for("every 5 minutes"), std::nullopt);
}

TEST(RefreshPlan, IntervalsCountFromTheLaterOfLastFetchAndChoice) {
    const std::vector<EventRow> rows = {release("10:00", "UTC")};
    struct Case {
        RefreshMode mode;
        std::optional<sys_seconds> planned;
    };
    // The last fetch was at 9:00 and the mode was chosen at 9:30, so five minutes count from 9:30
    // and give 9:35; from the fetch they would give 9:05, before the choice was made. The 10:00
    // release in the rows has no effect on these modes.
    const std::vector<Case> cases = {
        {RefreshMode::off, std::nullopt},
        {RefreshMode::every_5_minutes, utc(9, 35)},
        {RefreshMode::every_15_minutes, utc(9, 45)},
        {RefreshMode::every_60_minutes, utc(10, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_refresh(c.mode, rows, utc(9, 0), utc(9, 30)), c.planned)
            << static_cast<int>(c.mode);
    }
    // Without a last fetch the choice alone is the starting point, and an empty table does not
    // stop an interval mode.
    EXPECT_EQ(next_refresh(RefreshMode::every_5_minutes, {}, std::nullopt, utc(9, 30)), utc(9, 35));
}

TEST(RefreshPlan, AtReleasesFetchesAMinuteAfterEachOpenRelease) {
    const std::vector<EventRow> rows = {
        release("11:00", "UTC"),
        release("8:30am", "America/New_York"), // 12:30 UTC
        release("10:00", "UTC"),
        release("10:00", "UTC"),         // the same moment: one fetch
        release("09:30", "UTC", "1.5%"), // already has its value
        release("09:45", ""),            // moment unknown
        release("All Day", "UTC"),
    };
    struct Case {
        std::optional<sys_seconds> last_fetch;
        std::optional<sys_seconds> planned;
    };
    // A release is planned for one minute after its moment, but not sooner than one minute after
    // the last fetch: 10:00:50 gives 10:01:50 instead of 10:01. A fetch at exactly 10:01 already
    // covers 10:00, so 11:01 follows. After 12:31 nothing is left, since these rows expect no
    // figure and are not retried. With no fetch yet, the earliest open release decides.
    const std::vector<Case> cases = {
        {utc(9, 0), utc(10, 1)},   {utc(10, 0, 50), utc(10, 1, 50)}, // one fetch a minute at most
        {utc(10, 1), utc(11, 1)}, // 10:00 was followed by a fetch
        {utc(11, 5), utc(12, 31)}, {utc(12, 31), std::nullopt},      {std::nullopt, utc(10, 1)},
    };
    // Both overloads must plan alike, so the timings come from the same rows and are reused for
    // each case.
    const std::vector<RowTiming> timings = row_timings(rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_fetch ? c.last_fetch->time_since_epoch().count() : -1);
        EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, c.last_fetch, utc(8, 0)), c.planned);
        EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, timings, c.last_fetch, utc(8, 0)),
                  c.planned)
            << "by the timings read once";
    }
    // A release that passed unfetched is due at once (a past moment), not skipped.
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, utc(9, 0), utc(10, 30)), utc(10, 1));
}

// The readings the window makes on its own, each refresh starting at the moment planned, from a
// last fetch at `first_fetch` until the plan has none left or `limit` readings were made.
std::vector<sys_seconds> readings(const std::vector<EventRow>& rows, sys_seconds first_fetch,
                                  std::size_t limit = 40) {
    std::vector<sys_seconds> made;
    std::optional<sys_seconds> last = first_fetch;
    while (made.size() < limit) {
        // Each planned moment is fed back as the last fetch, as if the window had fetched exactly
        // on time. The rows never change, so a missing figure stays missing and its whole retry
        // schedule shows. The moment of choice stays at `first_fetch`.
        last = next_refresh(RefreshMode::at_releases, rows, row_timings(rows), last, first_fetch);
        if (!last) {
            break;
        }
        made.push_back(*last);
    }
    return made;
}

TEST(RefreshPlan, AtReleasesReadsAMissingFigureAgainOnAGrowingIntervalAndThenStops) {
    EventRow late = release("15:00", "UTC");
    // A consensus without an actual tells the planner that a figure is still to come; this is what
    // sets `late` apart from `speech`.
    late.consensus = "0.3%";
    EventRow speech = release("15:00", "UTC", "", "Chair Speaks");
    EventRow arrived = release("15:00", "UTC", "0.4%", "Arrived");
    arrived.consensus = "0.3%";
    // The first reading comes a minute after the release. The gaps then grow through 1, 2, 5, 10
    // and 15 minutes and stay at 30 for the last six, ending at 18:34. That makes 12 readings,
    // well under the limit of 40, so the plan itself ends the list and not the helper's cap.
    const std::vector<sys_seconds> retries = {
        utc(15, 1), utc(15, 2),  utc(15, 4), utc(15, 9),  utc(15, 19), utc(15, 34),
        utc(16, 4), utc(16, 34), utc(17, 4), utc(17, 34), utc(18, 4),  utc(18, 34),
    };
    struct Case {
        const char* name;
        std::vector<EventRow> rows;
        std::vector<sys_seconds> expected;
    };
    // In the first case the three rows share one minute: the speech is covered by the 15:01
    // reading and the arrived figure asks for none, so the schedule is that of `late` alone.
    const std::vector<Case> cases = {
        {"a figure late on the page", {late, speech, arrived}, retries},
        {"a speech never has one: read once", {speech}, {utc(15, 1)}},
        {"the figure is there", {arrived}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readings(c.rows, utc(14, 50)), c.expected);
    }
}

TEST(RefreshPlan, AtReleasesRetriesEarlierReleasesBetweenLaterOnes) {
    // Two releases without their figure, and an earlier one of the week still without it.
    EventRow first = release("15:00", "UTC");
    // A previous value is enough to expect a figure, and so is the published consensus given to
    // the second release; neither needs `consensus`.
    first.previous = "1.1%";
    EventRow second = release("15:30", "UTC");
    second.published_consensus = "2K";
    EventRow monday = first;
    // Both date fields move back together so the row stays consistent. The copy keeps its previous
    // value, so it too is a release that would be retried.
    monday._date = CalendarDate{year{2026}, month{3}, day{9}};
    monday.date = "2026-03-09";
    const std::vector<EventRow> rows = {second, monday, first};
    // Nine readings are enough to show both schedules interleaving; without the limit the retries
    // would run on.
    const std::vector<sys_seconds> made = readings(rows, utc(14, 50), 9);
    // The 15:00 release gives the first five readings. Its next retry is due at 15:34, but the
    // 15:30 release comes first with 15:31 and 15:32. At 15:34 both schedules meet and one fetch
    // serves both; 15:39 belongs to the second release.
    EXPECT_EQ(made,
              (std::vector<sys_seconds>{utc(15, 1), utc(15, 2), utc(15, 4), utc(15, 9), utc(15, 19),
                                        utc(15, 31), utc(15, 32), utc(15, 34), utc(15, 39)}));
    // Monday's release was read after it (the last fetch is long past it); its retries are over.
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, {monday}, utc(14, 50), utc(14, 50)),
              std::nullopt);
    // Never read since it was released: read at once.
    const sys_seconds monday_reading = utc(15, 1) - days{1};
    // The plan returns Monday's own 15:01, a moment already past, and does not move it up to the
    // time of choice. A past moment means the fetch is due now.
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, {monday}, std::nullopt, utc(14, 50)),
              monday_reading);
}

TEST(RefreshPlan, AtReleasesPlansNothingWithoutKnownMoments) {
    // Each row lacks its moment for a different reason: no zone, no clock time, or a zone name
    // that does not exist.
    const std::vector<EventRow> rows = {release("10:00", ""), release("Tentative", "UTC"),
                                        release("10:00", "Mars/Olympus")};
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, utc(9, 0), utc(9, 0)), std::nullopt);
}

TEST(NextRelease, FirstMomentAheadInTimeOrder) {
    const std::vector<EventRow> rows = {
        release("11:00", "UTC", "", "Eleven"),
        release("09:00", "UTC", "", "Nine without actual"),
        release("8:30am", "America/New_York", "", "Half past twelve"),
        release("10:00", "UTC", "", "Ten"),
        release("10:00", "UTC", "", "Ten again"),
        release("10:15", "", "", "No zone"),
    };
    struct Case {
        sys_seconds now;
        std::optional<std::size_t> index;
    };
    // A release must lie strictly ahead: at 9:00 the 9:00 row no longer counts and the 10:00 row
    // is next, and at 12:30 the New York row is over and nothing remains. At 10:00 the answer is
    // 11:00, because the 10:15 row has no zone and so no moment.
    const std::vector<Case> cases = {
        {utc(8, 0), 1},  {utc(9, 0), 3},  {utc(9, 59, 59), 3},
        {utc(10, 0), 0}, {utc(11, 0), 2}, {utc(12, 30), std::nullopt},
    };
    const std::vector<RowTiming> timings = row_timings(rows);
    // The rows are listed backwards on purpose. Of the two releases at 10:00 the lower index, 3,
    // must still win although 4 is listed first.
    const std::vector<std::uint32_t> every_row = {5, 4, 3, 2, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.time_since_epoch().count());
        for (const auto& next :
             {next_release(rows, c.now), next_release(timings, every_row, c.now)}) {
            ASSERT_EQ(next.has_value(), c.index.has_value());
            if (next) {
                EXPECT_EQ(next->index, *c.index);
                EXPECT_EQ(next->moment, *release_moment(rows[*c.index]));
            }
        }
    }
}

// Whole minutes rounded up, and minutes and seconds in the last ten minutes.
TEST(NextRelease, FooterTextCountsMinutesThenSecondsInTheLastTen) {
    const EventRow row = release("8:30am", "America/New_York", "", "Non-Farm Employment Change");
    struct Case {
        seconds ahead;
        std::string text;
    };
    // Above ten minutes a started minute counts as whole: 1 h 11 min 1 s reads as 1 h 12 min.
    // Exactly ten minutes still reads in minutes, and one second less switches to 9:59. A zero
    // part is dropped, as in "2 h", and from days on the minutes are left out.
    const std::vector<Case> cases = {
        {hours{1} + minutes{12}, "Next: USD Non-Farm Employment Change in 1 h 12 min"},
        {hours{1} + minutes{11} + seconds{1}, "Next: USD Non-Farm Employment Change in 1 h 12 min"},
        {seconds{1}, "Next: USD Non-Farm Employment Change in 0:01"},
        {minutes{4} + seconds{35}, "Next: USD Non-Farm Employment Change in 4:35"},
        {minutes{9} + seconds{59}, "Next: USD Non-Farm Employment Change in 9:59"},
        {minutes{10}, "Next: USD Non-Farm Employment Change in 10 min"},
        {minutes{10} + seconds{1}, "Next: USD Non-Farm Employment Change in 11 min"},
        {minutes{45}, "Next: USD Non-Farm Employment Change in 45 min"},
        {hours{2}, "Next: USD Non-Farm Employment Change in 2 h"},
        {days{2} + hours{3} + minutes{10}, "Next: USD Non-Farm Employment Change in 2 d 3 h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_release_text(row, c.ahead), c.text);
    }
    // An empty currency must take its space with it, so that no double space follows "Next:".
    EventRow unnamed_currency = row;
    unnamed_currency.currency.clear();
    EXPECT_EQ(next_release_text(unnamed_currency, minutes{15}),
              "Next: Non-Farm Employment Change in 15 min");
}

} // namespace
} // namespace tidewell
