// The substitute's alert demo: a release at the first quarter hour at least six minutes ahead,
// on its New York day, shown on both calendars' pages.
#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/widget_page.hpp"
#include "scraper_substitute/alert_demo.hpp"

#include <gtest/gtest.h>

namespace tidewell::substitute {
namespace {

using namespace std::chrono;

struct DemoCase {
    const char* name;
    sys_seconds now;
    year_month_day day;  // in New York
    minutes time_of_day; // in New York
};

class AlertDemo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(AlertDemo, ComesAtTheFirstQuarterHourSixMinutesAhead) {
    const DemoCase& c = GetParam();
    const sample::OneOffRelease demo = alert_demo(c.now);
    EXPECT_EQ(demo.day, c.day);
    EXPECT_EQ(demo.release.time_of_day, c.time_of_day);
    EXPECT_EQ(demo.release.title, ALERT_DEMO_TITLE);
    EXPECT_EQ(demo.release.time_kind, sample::TimeKind::at_time);
}

// 17 December 2026: New York is five hours behind UTC.
constexpr sys_days DEC_17 = sys_days{2026y / December / 17d};
// This UTC day begins at 19:00 on the 17th in New York, so times shortly before 05:00 UTC lie just
// before New York's midnight.
constexpr sys_days DEC_18 = sys_days{2026y / December / 18d};

// At 15:00 UTC it is 10:00 in New York; six minutes on is 10:06, so 10:15 is next. 15:09 reaches
// 10:15 exactly, which still counts, and one second more moves the release to 10:30. 04:50 UTC on
// the 18th is 23:50 on the 17th: 23:56 leads to midnight, already the next day. From 23:55 the six
// minutes end at 00:01, giving 00:15.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertDemo,
    ::testing::Values(
        DemoCase{"OnTheHour", DEC_17 + 15h, 2026y / December / 17d, 10h + 15min},
        DemoCase{"SixMinutesBeforeAQuarter", DEC_17 + 15h + 9min, 2026y / December / 17d,
                 10h + 15min},
        DemoCase{"ASecondLater", DEC_17 + 15h + 9min + 1s, 2026y / December / 17d, 10h + 30min},
        DemoCase{"NewYorkMidnight", DEC_18 + 4h + 50min, 2026y / December / 18d, 0min},
        DemoCase{"PastNewYorkMidnight", DEC_18 + 4h + 55min, 2026y / December / 18d, 15min}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AlertDemoPages, BothCalendarsListTheDemoOnItsDayOnly) {
    const sample::OneOffRelease demo = alert_demo(DEC_17 + 15h);
    const sample::DaySpan today{2026y / December / 17d, 2026y / December / 17d};
    const sample::DaySpan tomorrow{2026y / December / 18d, 2026y / December / 18d};
    const std::string title(ALERT_DEMO_TITLE);
    for (const bool site : {true, false}) {
        SCOPED_TRACE(site ? "calendar site" : "widget");
        // Gives both page generators one signature, so the same three checks run on each.
        const auto page = [&](sample::DaySpan days, std::span<const sample::OneOffRelease> one) {
            return site ? sample::calendar_site_page(days, days.first, one)
                        : sample::widget_page(days, days.first, false, sample::sample_zone, one);
        };
        EXPECT_NE(page(today, {&demo, 1}).find(title), std::string::npos);
        EXPECT_EQ(page(tomorrow, {&demo, 1}).find(title), std::string::npos);
        // Shows that the title comes from the release passed in; if the sample pages held it
        // anyway, the first check would prove nothing.
        EXPECT_EQ(page(today, {}).find(title), std::string::npos);
    }
}

} // namespace
} // namespace tidewell::substitute
