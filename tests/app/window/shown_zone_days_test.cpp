// "Show times in" a zone makes Today, This week and the dates days of that zone. Run with
// TZ=UTC, so the pinned local clock and the instants agree.
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "support/site_markup.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

struct SiteRow {
    std::string day; // "Mon Mar 9" on a day's first row, else ""
    std::string time;
    std::string name;
};

// A calendar-site page in New York time (UTC-4 from 8 March 2026).
std::string new_york_page(const std::vector<SiteRow>& rows) {
    std::vector<SiteEvent> events;
    for (const SiteRow& row : rows) {
        events.push_back({.date = row.day, .time = row.time, .currency = "USD", .name = row.name});
    }
    return site_markup(events, site_zone_script("America/New_York"));
}

void pick(QComboBox* menu, const QString& entry) {
    const int index = menu->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

TEST(ShownZoneDays, TodayAndThisWeekAreDaysOfTheChosenZone) {
    // Tuesday 10 March 2026 at noon UTC: 13:00 in Berlin, 21:00 in Tokyo. New York, on summer
    // time since the 8th, is 5 hours behind Berlin and 13 behind Tokyo (14 before the 8th).
    const base::clock::ScopedFixedTime pinned(
        std::chrono::local_days{std::chrono::year{2026} / 3 / 10} + std::chrono::hours{12});
    struct Case {
        const char* zone_entry;
        const char* timeframe;
        std::vector<std::string> events; // shown
    };
    const std::vector<Case> cases = {
        {"As published", "Today", {"Mar 10 Holiday", "Mar 10 Morning", "Mar 10 7pm"}},
        {"Europe/Berlin (UTC+01:00)",
         "Today",
         {"Mar 10 Holiday", "Mar 9 7:30pm", "Mar 10 Morning", "Mar 10 6:59pm"}},
        {"Asia/Tokyo (UTC+09:00)",
         "Today",
         {"Mar 10 Holiday", "Mar 9 11am", "Mar 9 7:30pm", "Mar 10 Morning"}},
        {"Asia/Tokyo (UTC+09:00)",
         "This week",
         {"Sat Mar 7 11am", "Mar 9 Holiday", "Mar 9 10:59am", "Mar 10 Holiday", "Mar 9 11am",
          "Mar 9 7:30pm", "Mar 10 Morning", "Mar 10 6:59pm", "Mar 10 7pm", "Sat Mar 14 10:59am"}},
    };
    const std::vector<SiteRow> month = {
        {"Sat Mar 7", "11:00am", "Sat Mar 7 11am"},
        {"", "9:59am", "Sat Mar 7 9:59am"},
        {"Mon Mar 9", "All Day", "Mar 9 Holiday"},
        {"", "10:59am", "Mar 9 10:59am"},
        {"", "11:00am", "Mar 9 11am"},
        {"", "7:30pm", "Mar 9 7:30pm"},
        {"Tue Mar 10", "All Day", "Mar 10 Holiday"},
        {"", "8:30am", "Mar 10 Morning"},
        {"", "6:59pm", "Mar 10 6:59pm"},
        {"", "7:00pm", "Mar 10 7pm"},
        {"Sat Mar 14", "10:59am", "Sat Mar 14 10:59am"},
        {"", "11:00am", "Sat Mar 14 11am"},
    };
    const std::vector<SiteRow> day = {{"Tue Mar 10", "All Day", "Mar 10 Holiday"},
                                      {"", "8:30am", "Mar 10 Morning"},
                                      {"", "7:00pm", "Mar 10 7pm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone_entry) + " " + c.timeframe);
        WindowUnderTest under_test{"key-1"};
        TidewellApp& window = *under_test.window;
        under_test.service.answer(std::string(SITE_BASE) + "/calendar?month=mar.2026",
                                  site_page_answer(new_york_page(month)));
        under_test.service.answer(std::string(SITE_BASE) + "/calendar?day=today",
                                  site_page_answer(new_york_page(day)));
        pick(window.display->show_times_in_menu, c.zone_entry);
        drive(window).preset_source("Forex Factory");
        drive(window).preset_time_frame(c.timeframe);
        under_test.fetch_and_wait();
        // Which rows, whatever order the table sorts them in.
        std::vector<std::string> shown = under_test.column("Event");
        std::vector<std::string> expected = c.events;
        std::ranges::sort(shown);
        std::ranges::sort(expected);
        EXPECT_EQ(shown, expected) << window.status_label->text().toStdString();
        // The pages asked: the site's own day as published; the month holding the zone's days
        // around them otherwise.
        std::vector<std::string> pages = under_test.service.requested_pages();
        std::erase_if(pages, [](const std::string& page) { return !page.starts_with(SITE_BASE); });
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0], std::string(SITE_BASE) + (c.zone_entry == std::string("As published")
                                                          ? "/calendar?day=today"
                                                          : "/calendar?month=mar.2026"));
    }
}

} // namespace
} // namespace tidewell::test
