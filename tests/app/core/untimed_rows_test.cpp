// Widget rows the widget gave no time for ("n/a", "24H", an empty cell): their 00:00:00 is no
// clock time, so no zone moves them and they are never a release moment.
#include "app/core/zones/next_release.hpp"
#include "app/core/fetch/normalize.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/zone_conversion.hpp"
#include "base/clock.hpp"
#include "quillon/quillon.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

std::string widget_row(std::string_view time, std::string_view event) {
    return "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-time\">" + std::string(time) +
           "</td><td class=\"fxst-td-currency\">USD</td><td class=\"fxst-td-event\"><a "
           "class=\"fxst-eventurl\">" +
           std::string(event) + "</a></td></tr>\n";
}

// The rows a fetch of the widget's "today" gives for one page: read, normalized and placed
// in the zone the widget writes its times in.
std::vector<EventRow> widget_rows() {
    const base::clock::ScopedFixedTime pinned(2026y / March / 4);
    const std::string page = "<table><tr><td class=\"fxst-td-date\">Wednesday, Mar 04</td></tr>\n" +
                             widget_row("n/a", "Tentative") + widget_row("24H", "All Day") +
                             widget_row("&nbsp;", "No Time") + widget_row("14:30", "Timed") +
                             "<tr><td class=\"fxst-td-date\">Thursday, Mar 05</td></tr>\n" +
                             widget_row("00:00", "Real Midnight") + "</table>";
    std::vector<EventRow> rows;
    for (const auto& record : quillon::Quillon("k").process(page)) {
        rows.push_back(_normalize_quillon_event(record));
        rows.back().time_zone = "America/New_York";
    }
    return rows;
}

constexpr std::size_t untimed_count = 3; // the first three rows
constexpr std::size_t timed_index = 3;

TEST(UntimedWidgetRows, StayAsPublishedUnderEveryShowTimesInChoice) {
    const auto rows = widget_rows();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].untimed, i < untimed_count) << rows[i].event;
    }
    const ShowTimesIn choices[] = {{ShowTimesIn::Kind::published, ""},
                                   {ShowTimesIn::Kind::machine, ""},
                                   {ShowTimesIn::Kind::utc, ""},
                                   {ShowTimesIn::Kind::zone, "Asia/Tokyo"}};
    for (const ShowTimesIn& choice : choices) {
        SCOPED_TRACE(show_times_in_text(choice));
        const auto shown = rows_as_shown(rows, choice);
        ASSERT_EQ(shown.size(), rows.size());
        for (std::size_t i = 0; i < untimed_count; ++i) {
            EXPECT_EQ(shown[i], rows[i]) << rows[i].event;
            EXPECT_EQ(shown[i].date, "2026-03-04") << rows[i].event;
            EXPECT_EQ(shown[i].time, "00:00:00") << rows[i].event;
        }
    }
    // The clock times do move: New York is five hours behind UTC in early March.
    const auto in_utc = rows_as_shown(rows, {ShowTimesIn::Kind::utc, ""});
    EXPECT_EQ(in_utc[timed_index].time, "19:30:00");
    EXPECT_EQ(in_utc[4].date, "2026-03-05");
    EXPECT_EQ(in_utc[4].time, "05:00:00");
}

TEST(UntimedWidgetRows, DoNotNameTheZoneOfTheShownTimes) {
    std::vector<EventRow> rows = widget_rows();
    rows.resize(untimed_count);
    EventRow london;
    london.date = "2026-03-04";
    london._date = 2026y / March / 4;
    london.time = "9:30am";
    london.time_zone = "Europe/London";
    rows.push_back(london);
    EXPECT_EQ(time_zone_caption(rows), "Times in Europe/London (UTC+00:00)");
}

TEST(UntimedWidgetRows, AreNeverTheNextReleaseNorARefreshMoment) {
    const auto rows = widget_rows();
    ASSERT_EQ(rows.size(), 5u);
    const sys_seconds timed_moment = sys_days{2026y / March / 4} + hours{19} + minutes{30};
    // The evening before in New York: the untimed rows' midnight lies ahead, but is no moment.
    const sys_seconds evening_before = sys_days{2026y / March / 4} + hours{1};
    const auto next = next_release(rows, evening_before);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->index, timed_index);
    EXPECT_EQ(next->moment, timed_moment);
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, std::nullopt, evening_before),
              timed_moment + minutes{1});

    // Read once, their timing holds neither a clock time nor a moment either.
    const std::vector<RowTiming> timings = row_timings(rows);
    for (std::size_t i = 0; i < untimed_count; ++i) {
        EXPECT_EQ(timings[i], RowTiming{}) << rows[i].event;
    }
    EXPECT_EQ(timings[timed_index].release, timed_moment);
    EXPECT_TRUE(timings[4].clock_time.has_value()) << "a real midnight is a clock time";
    const std::vector<std::uint32_t> every_row = {0, 1, 2, 3, 4};
    const auto next_by_timing = next_release(timings, every_row, evening_before);
    ASSERT_TRUE(next_by_timing);
    EXPECT_EQ(next_by_timing->index, timed_index);
    EXPECT_EQ(next_refresh(RefreshMode::at_releases, rows, timings, std::nullopt, evening_before),
              timed_moment + minutes{1});
}

} // namespace
} // namespace tidewell
