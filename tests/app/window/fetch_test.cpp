// The sidebar's handlers and the background fetch, through the real clients to a local
// stand-in for the scraping service.
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/fetch/fetch_run.hpp"
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Fetches read "today" from the clock: the widget rows are dated in its year.
const std::chrono::year_month_day TODAY{year{2026}, month{3}, day{10}};

// Three rows over two days. Fields run date, time, country, currency, event, actual, consensus,
// previous, and the empty date of the second row means the date above it. The last row has no
// figures at all.
std::string three_events() {
    return widget_page({
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
         "143K"},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
        {"Wednesday, Mar 11", "09:00", "Japan", "JPY", "Trade Balance", "", "", ""},
    });
}

// Chooses a menu entry the way a user does: the menu shows it and reports the activation.
void pick(QComboBox* menu, const QString& entry) {
    const int index = menu->findText(entry);
    // An entry missing from the menu gives -1; stopping here keeps the menu from being cleared by
    // that index.
    ASSERT_GE(index, 0);
    menu->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand to run the handler.
    emit menu->activated(index);
}

// Gives each test its own window, with a key already set and a local service behind it. The clock
// is fixed before the window is built.
class WindowFetch : public ::testing::Test {
protected:
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowFetch, SuccessShowsRowsCountAndGreyStatus) {
    under_test.service.set_widget_page(three_events());
    under_test.fetch_and_wait();
    EXPECT_EQ(status_text(window), "Loaded 3 events from FX Street.");
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#d9d9d9");
    EXPECT_EQ(drive(window).count(), "Showing 3 of 3 events");
    const auto table = under_test.table();
    ASSERT_EQ(table.size(), 3u);
    // Columns follow the table, not the page: consensus 160K, previous 143K, then actual 151K,
    // which the page gave first. The empty third cell belongs to a row without a rating.
    EXPECT_EQ(table[0], (std::vector<std::string>{"Tue 2026-03-10", "14:30", "", "Nonfarm Payrolls",
                                                  "United States", "USD", "160K", "143K", "151K"}));
    const auto pages = under_test.service.requested_pages();
    ASSERT_EQ(pages.size(), 1u);
    // Nothing was picked, so this is the window's starting time frame, and it asks for a single
    // day.
    EXPECT_NE(pages[0].find("view=day"), std::string::npos) << pages[0];
}

TEST_F(WindowFetch, FailureEmptiesTheTableInRed) {
    // Rows are loaded first, so that the emptied table below is a visible change and not just its
    // starting state.
    under_test.service.set_widget_page(three_events());
    under_test.fetch_and_wait();
    ASSERT_EQ(drive(window).rows()->size(), 3u);

    drive(window).preset_source("Investing"); // not a menu entry: fetch_events refuses it
    under_test.fetch_and_wait();
    EXPECT_EQ(status_text(window), "Fetch failed: Unknown event source: Investing");
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ff7777");
    EXPECT_TRUE(drive(window).rows()->empty());
    EXPECT_EQ(drive(window).table()->model()->rowCount(), 0);
    EXPECT_EQ(drive(window).count(), "Showing 0 of 0 events");
    // A failed fetch unlocks the controls like a successful one, so the user can try again.
    EXPECT_TRUE(window.fetch_button->isEnabled());
}

TEST_F(WindowFetch, EmptyAnswerLoadsZeroEventsFromTheCalendarSite) {
    under_test.service.set_site_page("<table class=\"calendar__table\"><tbody><tr "
                                     "class=\"calendar__row\"></tr></tbody></table>");
    // Picking a source starts the fetch by itself; no press of the button is needed.
    drive(window).pick_source("Forex Factory");
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    EXPECT_EQ(status_text(window), "Loaded 0 events from Forex Factory.");
    const auto pages = under_test.service.requested_pages();
    ASSERT_EQ(pages.size(), 1u);
    // rfind with position 0 is a test for a prefix: the address must begin with the site's
    // calendar and a day.
    EXPECT_EQ(pages[0].rfind(std::string(SITE_BASE) + "/calendar?day=", 0), 0u) << pages[0];
}

TEST_F(WindowFetch, SevenControlsLockedWhileRunningAndUnlockedAfter) {
    // Both kinds of time frame are run, because they differ in the state of the date entries after
    // the fetch.
    for (const char* timeframe : {"Today", "Specific dates"}) {
        SCOPED_TRACE(timeframe);
        drive(window).pick_time_frame(timeframe);
        // Picking Today starts a fetch and picking Specific dates does not; the wait covers both,
        // so the held fetch below starts from rest.
        ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
        drive(window).set_dates("2026-03-09", "2026-03-12");
        under_test.service.set_widget_page(three_events());
        // The service keeps its answer back, so the locked state can be examined without racing
        // the reply.
        under_test.service.hold();

        drive(window).press_fetch();
        ASSERT_TRUE(drive(window).fetching());
        for (QWidget* control :
             {static_cast<QWidget*>(window.fetch_button), static_cast<QWidget*>(window.source_menu),
              static_cast<QWidget*>(window.timeframe_menu),
              static_cast<QWidget*>(window.start_entry), static_cast<QWidget*>(window.end_entry),
              static_cast<QWidget*>(window.apply_api_key_button),
              static_cast<QWidget*>(window.api_key_entry)}) {
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        }
        EXPECT_TRUE(window.show_api_key_button->isEnabled());
        // A maximum of zero is how a Qt progress bar is told to show activity without an amount.
        EXPECT_EQ(window.progress->maximum(), 0) << "indeterminate while running";
        EXPECT_EQ(status_text(window), "Fetching calendar events...");
        // Held open by the server: the window keeps polling and stays responsive.
        QTest::qWait(300);
        EXPECT_TRUE(drive(window).fetching());

        under_test.service.release();
        ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
        for (QWidget* control :
             {static_cast<QWidget*>(window.fetch_button), static_cast<QWidget*>(window.source_menu),
              static_cast<QWidget*>(window.timeframe_menu),
              static_cast<QWidget*>(window.apply_api_key_button),
              static_cast<QWidget*>(window.api_key_entry)}) {
            EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
        }
        // The start and end entries are left out of the list above since they come back only for
        // Specific dates.
        const bool specific = std::string(timeframe) == "Specific dates";
        EXPECT_EQ(window.start_entry->isEnabled(), specific);
        EXPECT_EQ(window.end_entry->isEnabled(), specific);
        EXPECT_GT(window.progress->maximum(), 0);
        EXPECT_EQ(window.progress->value(), 0);
        EXPECT_EQ(status_text(window), "Loaded 3 events from FX Street.");
    }
}

TEST_F(WindowFetch, SecondStartWhileRunningIsIgnored) {
    // While the answer is held, three attempts are made: two presses and a change of source, which
    // would start a fetch on its own. One request in total is expected.
    under_test.service.hold();
    drive(window).press_fetch();
    drive(window).press_fetch();
    drive(window).pick_source("Forex Factory");
    QTest::qWait(200);
    under_test.service.release();
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    // Leaves time for a wrongly queued second fetch to reach the service before the requests are
    // counted.
    QTest::qWait(200);
    EXPECT_EQ(under_test.service.requested_pages().size(), 1u);
}

// A fetch request that is refused before anything starts.
struct RefusalCase {
    // Becomes the suffix of the test's name, so it must stay unique among the cases.
    const char* name;
    const char* start;
    const char* end;
    const char* box_text; // nullptr: the fetch starts
};

class WindowFetchDates : public WindowFetch, public ::testing::WithParamInterface<RefusalCase> {};

// Covers both outcomes: a refused range shows one error box and sends nothing, while an accepted
// one shows no box and sends exactly one request.
TEST_P(WindowFetchDates, SpecificDatesAreCheckedBeforeAnythingStarts) {
    const RefusalCase& c = GetParam();
    drive(window).pick_time_frame("Specific dates");
    drive(window).set_dates(c.start, c.end);
    window.fetch_button->click();
    const auto shown = window::prompts::shown_messages();
    // The accepted ranges end here, after the fetch has run its course; the code below is for
    // refusals only.
    if (c.box_text == nullptr) {
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(drive(window).fetching());
        ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
        EXPECT_EQ(under_test.service.requested_pages().size(), 1u);
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, window::ShownMessage::Kind::error);
    EXPECT_EQ(shown[0].title.toStdString(), "Invalid date range");
    EXPECT_EQ(shown[0].text.toStdString(), c.box_text);
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_TRUE(window.fetch_button->isEnabled());
    // The entries stay open after a refusal, so the dates can be corrected on the spot.
    EXPECT_TRUE(window.start_entry->isEnabled());
    // A request sent in spite of the refusal would need a moment to arrive, so its absence is
    // checked only after a pause.
    QTest::qWait(100);
    EXPECT_TRUE(under_test.service.requested_pages().empty());
}

const char* const BOTH_DATES = "Enter both dates using YYYY-MM-DD (or MM/DD/YYYY).";
const char* const END_AFTER_START = "The end date must be on or after the start date.";

// Month 13 counts as unreadable and gets the same message as an empty entry. March 9 after March
// 10 is refused, but equal dates pass, since the end may fall on the start. The last case is read
// as March 9 to March 10, so blanks around a date and the slash form are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFetchDates,
    ::testing::Values(RefusalCase{"EmptyEnd", "2026-03-10", "", BOTH_DATES},
                      RefusalCase{"UnreadableStart", "2026-13-01", "2026-03-10", BOTH_DATES},
                      RefusalCase{"EndBeforeStart", "2026-03-10", "2026-03-09", END_AFTER_START},
                      RefusalCase{"EqualDatesStart", "2026-03-10", "2026-03-10", nullptr},
                      RefusalCase{"SlashFormAndBlanks", " 03/09/2026 ", "2026-03-10 ", nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowFetch, FixedTimeFramesNeverReadTheDateEntries) {
    // Text that no date parser could accept; with "This week" chosen it must cause neither an
    // error box nor a refusal.
    drive(window).set_dates("not a date", "neither");
    drive(window).pick_time_frame("This week");
    EXPECT_TRUE(window::prompts::shown_messages().empty());
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    const auto pages = under_test.service.requested_pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("view=week"), std::string::npos);
}

// Outside the WindowFetch fixture, because that one builds its window with a key.
TEST(WindowFetchWithoutKey, PickingStartsNothingAndAsksForTheKey) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    drive(window).pick_time_frame("This month");
    EXPECT_EQ(status_text(window), "An API key is required. Enter it in the Settings tab.");
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ffbb66");
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_FALSE(window.fetch_button->isEnabled());
    // Only fetching is blocked without a key; the menus stay usable.
    EXPECT_TRUE(window.source_menu->isEnabled());
    QTest::qWait(100);
    EXPECT_TRUE(under_test.service.requested_pages().empty());
}

// The sidebar's handlers: what picking an entry does to the date entries and to fetching.
struct SidebarCase {
    const char* name;
    // Compared as text in the test body: anything other than "source" means the time frame menu.
    const char* menu; // "source" or "timeframe"
    const char* entry;
    // The expected state once no fetch is running any more; during a fetch the entries are locked
    // in any case.
    bool entries_enabled;
    // Also sets the expected number of requests, one or none.
    bool fetch_started;
};

class WindowSidebar : public WindowFetch, public ::testing::WithParamInterface<SidebarCase> {};

TEST_P(WindowSidebar, PickingAnEntry) {
    const SidebarCase& c = GetParam();
    // Start from "Specific dates" with typed dates, which later picks must keep.
    drive(window).pick_time_frame("Specific dates");
    drive(window).set_dates("2026-03-09", "2026-03-10");
    ASSERT_FALSE(drive(window).fetching());

    // Goes through pick, so the handler runs as it does for a user's choice.
    pick(std::string(c.menu) == "source" ? window.source_menu : window.timeframe_menu, c.entry);
    // Checked before any waiting, since the handler starts the fetch within the signal itself.
    EXPECT_EQ(drive(window).fetching(), c.fetch_started);
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    EXPECT_EQ(window.start_entry->isEnabled(), c.entries_enabled);
    EXPECT_EQ(window.end_entry->isEnabled(), c.entries_enabled);
    EXPECT_EQ(window.start_entry->text().toStdString(), "2026-03-09");
    EXPECT_EQ(under_test.service.requested_pages().size(), c.fetch_started ? 1u : 0u);
}

// Choosing Specific dates again starts nothing, while a named time frame fetches at once and
// disables the entries. A new source keeps the time frame: the entries stay enabled and the fetch
// uses the dates already typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSidebar,
    ::testing::Values(SidebarCase{"SpecificAgain", "timeframe", "Specific dates", true, false},
                      SidebarCase{"ThisWeek", "timeframe", "This week", false, true},
                      SidebarCase{"Today", "timeframe", "Today", false, true},
                      SidebarCase{"SourceKeepsSpecificDates", "source", "Forex Factory", true,
                                  true}),
    [](const auto& test) { return std::string(test.param.name); });

// Moving a menu from code must have no side effects. The handlers answer to activation by the
// user, which setCurrentIndex does not signal, in contrast to the pick helper above.
TEST_F(WindowFetch, ProgrammaticMenuChangesRunNoCommand) {
    window.timeframe_menu->setCurrentIndex(window.timeframe_menu->findText("This week"));
    window.source_menu->setCurrentIndex(window.source_menu->findText("Forex Factory"));
    EXPECT_FALSE(drive(window).fetching());
    QTest::qWait(100);
    EXPECT_TRUE(under_test.service.requested_pages().empty());
}

TEST_F(WindowFetch, KeyboardStartsFetchOnlyWhenTheButtonIsEnabled) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Three ways in are tried one after another: F5, Ctrl+R and Return in a date entry. Each waits
    // for its fetch to end, as a start during a running one would be ignored, and the total of
    // three requests confirms them.
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_TRUE(drive(window).fetching());
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(drive(window).fetching());
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));

    drive(window).pick_time_frame("Specific dates");
    // Return has to find a valid range, or the date check would refuse the fetch; equal dates are
    // the shortest one.
    drive(window).set_dates("2026-03-10", "2026-03-10");
    QTest::keyClick(window.end_entry, Qt::Key_Return);
    EXPECT_TRUE(drive(window).fetching());
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    EXPECT_EQ(under_test.service.requested_pages().size(), 3u);

    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window.search_entry->hasFocus());
}

// A table with one empty row: the page is recognised as a calendar but yields no events, so a
// fetch succeeds with a count of zero.
const char* const EMPTY_SITE_PAGE =
    "<table class=\"calendar__table\"><tbody><tr class=\"calendar__row\"></tr></tbody></table>";

// The calendar site over a date range, typed the way a user does it.
void choose_site_range(TidewellApp& window, const char* start, const char* end) {
    // The source and the time frame are preset instead of picked, so that no fetch starts before
    // the dates are in; the entries are then brought in line by an explicit call.
    drive(window).preset_source("Forex Factory");
    drive(window).preset_time_frame("Specific dates");
    drive(window).update_date_entries();
    drive(window).set_dates(start, end);
}

TEST_F(WindowFetch, RangeOfMonthsFillsTheBarMonthByMonth) {
    under_test.service.set_site_page(EMPTY_SITE_PAGE);
    // Requests are held by a part of their address. January and February are not listed and get
    // through, which pins the count at two of six for as long as the test needs.
    for (const char* held : {"month=mar.", "month=apr.", "month=may.", "month=jun."}) {
        under_test.service.hold_pages(held);
    }
    choose_site_range(window, "2026-01-01", "2026-06-30");
    drive(window).press_fetch();
    // January and February are answered, the other four months wait.
    ASSERT_TRUE(wait_until([&] { return window.progress->value() == 2; }));
    // January to June makes six months, so the bar has left its busy state and counts months.
    EXPECT_EQ(window.progress->maximum(), 6);
    EXPECT_EQ(window.progress->text().toStdString(), "2 of 6 months");
    EXPECT_EQ(window.fetch_controls->progress_note->text().toStdString(), "2 of 6 months");
    EXPECT_EQ(status_text(window), "Fetching calendar events...");
    EXPECT_FALSE(window.fetch_controls->cancel_button->isHidden());

    under_test.service.release();
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
    EXPECT_EQ(status_text(window), "Loaded 0 events from Forex Factory.");
    // The bar is neither busy nor partly filled: the count belongs to the running fetch and is
    // cleared with it.
    EXPECT_GT(window.progress->maximum(), 0);
    EXPECT_EQ(window.progress->value(), 0);
    EXPECT_EQ(window.fetch_controls->progress_note->text().toStdString(), "");
    EXPECT_TRUE(window.fetch_controls->cancel_button->isHidden());
}

// March 9 to 12 lies within one month. A count of one step would say nothing, so the bar stays
// busy and the note stays empty.
TEST_F(WindowFetch, OneMonthKeepsTheBusyBar) {
    under_test.service.set_site_page(EMPTY_SITE_PAGE);
    under_test.service.hold();
    choose_site_range(window, "2026-03-09", "2026-03-12");
    drive(window).press_fetch();
    QTest::qWait(300); // several polls
    EXPECT_EQ(window.progress->maximum(), 0);
    EXPECT_EQ(window.fetch_controls->progress_note->text().toStdString(), "");
    EXPECT_FALSE(window.fetch_controls->cancel_button->isHidden());
    under_test.service.release();
    ASSERT_TRUE(wait_until([&] { return !drive(window).fetching(); }));
}

TEST_F(WindowFetch, CancelGivesTheControlsBackAtOnceAndKeepsTheRows) {
    // The window is really shown and made active, because one of the two ways to cancel is a key
    // press.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    under_test.service.set_widget_page(three_events());
    under_test.fetch_and_wait();
    const auto rows_before = under_test.table();
    ASSERT_EQ(rows_before.size(), 3u);
    // Shown, this answer would empty the table.
    under_test.service.set_widget_page(widget_page({}));

    struct Way {
        const char* name;
        std::function<void()> cancel;
    };
    // The button and Esc must have the same effect, so one loop checks both against the same rows.
    const std::vector<Way> ways = {
        {"Cancel button",
         [&] { QTest::mouseClick(window.fetch_controls->cancel_button, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Held again in each pass, so the fetch is certain to be running when it is cancelled.
        under_test.service.hold();
        drive(window).press_fetch();
        ASSERT_TRUE(drive(window).fetching());
        way.cancel();
        // Back at once, without waiting for the worker.
        EXPECT_FALSE(drive(window).fetching());
        EXPECT_EQ(status_text(window), "Fetch cancelled.");
        for (QWidget* control :
             {static_cast<QWidget*>(window.fetch_button), static_cast<QWidget*>(window.source_menu),
              static_cast<QWidget*>(window.timeframe_menu),
              static_cast<QWidget*>(window.apply_api_key_button),
              static_cast<QWidget*>(window.api_key_entry)}) {
            EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
        }
        EXPECT_TRUE(window.fetch_controls->cancel_button->isHidden());
        EXPECT_GT(window.progress->maximum(), 0);
        EXPECT_EQ(under_test.table(), rows_before);

        // The abandoned request ends although the service still holds its answer.
        EXPECT_TRUE(wait_until([] { return window::RunningWorker::count() == 0; }));
        under_test.service.release();
        QTest::qWait(200); // some polling intervals: the dropped outcome never shows
        EXPECT_EQ(status_text(window), "Fetch cancelled.");
        EXPECT_EQ(under_test.table(), rows_before);
    }

    // Esc without a fetch cancels nothing, and the next fetch shows its own outcome.
    QTest::keyClick(&window, Qt::Key_Escape);
    // The service still serves the empty page, so this fetch does empty the table. That shows the
    // earlier cancellations do not suppress later results.
    under_test.fetch_and_wait();
    EXPECT_EQ(status_text(window), "Loaded 0 events from FX Street.");
    EXPECT_TRUE(drive(window).table()->model()->rowCount() == 0);
}

TEST(WindowFetchWithoutKey, KeyboardDoesNothingWhileTheButtonIsDisabled) {
    // Built without a key, so the Fetch button is disabled and F5 must be ignored along with it.
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5);
    // Still the hint about the missing key: the key press neither started a fetch nor replaced the
    // message.
    EXPECT_EQ(status_text(window), "Set your API key in Settings to enable event fetching.");
}

} // namespace
} // namespace tidewell::test
