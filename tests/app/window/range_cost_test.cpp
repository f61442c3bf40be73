// A range that costs many scraping-service requests is fetched only after the user agrees.
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// Runs a fetch over a chosen date range and checks whether the window asks first, and how many
// pages it then requests. Each case sets the dates and source, queues the answer to a possible
// question, and clicks the fetch button. The recorded messages are compared with the expected
// question, and the service's requested pages are counted once the fetch has ended or was
// declined.
struct RangeCase {
    const char* name;
    const char* source;
    const char* start;
    const char* end;
    const char* question; // nullptr: the fetch starts without asking
    bool answer;          // the user's answer to the question
    std::size_t requests; // sent by the fetch
};

class WindowRangeCost : public ::testing::TestWithParam<RangeCase> {
protected:
    // Declared before the window, so the date is already fixed while the window is being built.
    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_P(WindowRangeCost, AsksBeyondTwelveRequests) {
    const RangeCase& c = GetParam();
    const int specific = window.timeframe_menu->findText("Specific dates");
    window.timeframe_menu->setCurrentIndex(specific);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
    emit window.timeframe_menu->activated(specific);
    drive(window).set_dates(c.start, c.end);
    drive(window).preset_source(c.source);
    // An empty calendar: every month's request succeeds, so the fetch goes through the range.
    under_test.service.set_site_page(
        "<html><body><section class=\"sidebar\"></section><section class=\"content "
        "calendar\"><table class=\"calendar__table\"></table></section></body></html>");
    window::prompts::clear_record();
    // Must be queued before the click, since the question is answered while the click is handled.
    window::prompts::set_next_question_answer(c.answer);

    window.fetch_button->click();

    const auto shown = window::prompts::shown_messages();
    if (c.question == nullptr) {
        EXPECT_TRUE(shown.empty());
    } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, window::ShownMessage::Kind::question);
        EXPECT_EQ(shown[0].text.toStdString(), c.question);
    }
    if (c.requests == 0) {
        EXPECT_FALSE(drive(window).fetching());
        EXPECT_TRUE(window.fetch_button->isEnabled());
        // Gives a request that was wrongly started time to show up in the count below.
        QTest::qWait(100);
    } else {
        EXPECT_TRUE(drive(window).fetching());
        ASSERT_TRUE(drive(window).wait_for_fetch());
    }
    EXPECT_EQ(under_test.service.requested_pages().size(), c.requests);
}

// Requests follow the calendar months touched, not the days: 31 March 2025 to 1 March 2026 is
// under a year but touches 13 months, while 1 April to 31 March touches 12 and passes unasked. The
// widget source needs one request even for more than a century.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRangeCost,
    ::testing::Values(
        RangeCase{"ThirteenMonthsDeclined", "Forex Factory", "2025-03-31", "2026-03-01",
                  "This range needs 13 requests to the scraping service. Continue?", false, 0},
        RangeCase{"ThirteenMonthsAccepted", "Forex Factory", "2025-03-31", "2026-03-01",
                  "This range needs 13 requests to the scraping service. Continue?", true, 13},
        RangeCase{"TwelveMonths", "Forex Factory", "2025-04-01", "2026-03-31", nullptr, false, 12},
        RangeCase{"CenturyFromTheWidget", "FX Street", "1900-01-01", "2026-03-10", nullptr, false,
                  1}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tidewell::test
