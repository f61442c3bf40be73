// The window against a scraping service that misbehaves: every fetch ends with its outcome in
// the status line, the controls come back, the window keeps serving events meanwhile, and the
// API key is shown nowhere.
#include "../app/window/window_fixture.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"
#include "faulty_service.hpp"
#include "support/console_capture.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// Differs from the right key given to the service below, so the wrong_key fault rejects it.
const std::string KEY = "vk-live-5e3c9a7f1d";

// One window wired to one faulty service, with a settings file in a temporary folder. Members are
// destroyed in reverse order, so the window goes first, while the folder and the service it was
// given still exist.
struct WindowOnFaultyService {
    explicit WindowOnFaultyService(Fault fault)
        : service(fault, "vk-the-right-one") {
        // Qt needs its application object before the first widget is made.
        qt_application();
        // Drops messages recorded by earlier tests, so that shown_texts reports those of this
        // window.
        window::prompts::clear_record();
        const auto settings_path = folder.path() / "settings.json";
        // The key is written before the window is constructed with the same settings path, so the
        // file is complete by then.
        _save_api_key(KEY, settings_path);
        window = std::make_unique<TidewellApp>("", WindowSetup{service.endpoints(), settings_path});
        window->show();
    }

    // Every text the window shows outside the key entry: labels, table cells, message boxes.
    std::string shown_texts() const {
        std::string all = window->windowTitle().toStdString() + "\n";
        // The search covers nested children too. A line edit is not a QLabel, which is what keeps
        // the key entry out of the collected text.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            all += label->text().toStdString() + "\n";
        }
        const auto* model = drive(*window).table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                all += model->index(row, column).data().toString().toStdString() + "\n";
                // A tooltip can hold text that the cell itself does not show, so it is collected
                // as well.
                all += model->index(row, column).data(Qt::ToolTipRole).toString().toStdString();
            }
        }
        for (const auto& message : window::prompts::shown_messages()) {
            all += message.title.toStdString() + ": " + message.text.toStdString() + "\n";
        }
        return all;
    }

    FaultyService service;
    TempFolder folder;
    std::unique_ptr<TidewellApp> window;
};

void expect_controls_back(const TidewellApp& window) {
    // The casts give the differing widget types one common pointer type, which the braced list
    // needs for the loop to deduce its element type.
    for (const QWidget* control : {static_cast<const QWidget*>(window.fetch_button),
                                   static_cast<const QWidget*>(window.source_menu),
                                   static_cast<const QWidget*>(window.timeframe_menu),
                                   static_cast<const QWidget*>(window.apply_api_key_button),
                                   static_cast<const QWidget*>(window.api_key_entry)}) {
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    }
}

// The status prefix also decides how many table rows are expected: one when it starts with "Loaded
// 1 ", otherwise none.
struct WindowFaultCase {
    Fault fault;
    const char* source;
    const char* status_prefix; // the status line starts with this
};

class WindowFaults : public ::testing::TestWithParam<WindowFaultCase> {};

TEST_P(WindowFaults, FetchEndsWithItsOutcomeAndTheKeyStaysHidden) {
    const WindowFaultCase& c = GetParam();
    // The widget page gives its date without a year, so today is pinned to 10 March 2026, the day
    // both pages show. It is declared before the window and so stays in force for the window's
    // whole life.
    const base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    // Starts before the window is built, so output from its construction is searched for the key
    // too.
    ConsoleCapture console;
    WindowOnFaultyService under_test(c.fault);
    TidewellApp& window = *under_test.window;

    drive(window).preset_source(c.source);
    drive(window).press_fetch();
    // Checked right after the press: a fetch that never started, or that ran to its end inside the
    // click, would otherwise pass for one that was waited for.
    ASSERT_TRUE(drive(window).fetching());
    ASSERT_TRUE(drive(window).wait_for_fetch(std::chrono::seconds(60)));

    EXPECT_TRUE(status_text(window).starts_with(c.status_prefix)) << status_text(window);
    expect_controls_back(window);
    // Covers labels, table cells, tooltips and recorded messages, after the fetch has ended. In
    // the wrong_key case the service has echoed the key back in its 401 body, so this is where a
    // copied body would be noticed.
    EXPECT_EQ(under_test.shown_texts().find(KEY), std::string::npos) << under_test.shown_texts();
    EXPECT_EQ(console.joined().find(KEY), std::string::npos) << console.joined();
    if (std::string(c.status_prefix).starts_with("Loaded 1 ")) {
        EXPECT_EQ(drive(window).table()->model()->rowCount(), 1);
    } else {
        // A failed fetch must not leave rows behind, including rows from a page that arrived in
        // part.
        EXPECT_EQ(drive(window).table()->model()->rowCount(), 0);
    }
}

// A selection of fault and source pairs, not the full product. The never_answers fault is absent
// because it takes the whole request time limit and has its own test below.
INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFaults,
    ::testing::Values(
        WindowFaultCase{Fault::cut_off, "Forex Factory", "Fetch failed: An error occurred: "},
        WindowFaultCase{Fault::huge_body, "FX Street", "Loaded 1 events from FX Street."},
        WindowFaultCase{Fault::invalid_utf8, "Forex Factory",
                        "Loaded 1 events from Forex Factory."},
        WindowFaultCase{Fault::invalid_utf8, "FX Street", "Fetch failed: An error occurred: "},
        WindowFaultCase{Fault::deep_nesting, "FX Street", "Loaded 1 events from FX Street."},
        WindowFaultCase{Fault::wrong_key, "FX Street",
                        "Fetch failed: Error fetching HTML content: 401"},
        WindowFaultCase{Fault::refused, "Forex Factory", "Fetch failed: An error occurred: "}),
    [](const ::testing::TestParamInfo<WindowFaultCase>& case_info) {
        std::string name =
            std::string(fault_name(case_info.param.fault)) + "_" + case_info.param.source;
        // GoogleTest does not accept spaces in a test name, so "cut_off" with "Forex Factory"
        // becomes "cut_off_ForexFactory".
        std::erase(name, ' ');
        return name;
    });

// The window's requests have a 30 second time limit: a service that never answers holds the
// fetch that long, while the window keeps running timers and handling clicks.
TEST(WindowSilentService, StaysResponsiveUntilTheTimeLimitEndsTheFetch) {
    ConsoleCapture console;
    WindowOnFaultyService under_test(Fault::never_answers);
    TidewellApp& window = *under_test.window;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // The timer belongs to the window's thread, so it fires just while that thread's event loop
    // runs. Ten ticks at 20 ms take about 200 ms, and a fetch that blocked the thread would stop
    // the count.
    ticker.start(20);

    drive(window).press_fetch();
    ASSERT_TRUE(drive(window).fetching());
    ASSERT_TRUE(wait_until([&] { return ticks >= 10; }, std::chrono::seconds(5)));
    // A click queued behind the running fetch is handled while it still runs.
    const bool shown_before = drive(window).key_shown();
    // A queued call is delivered by the event loop instead of running here, so the change awaited
    // below shows that the loop still handles events.
    QMetaObject::invokeMethod(window.show_api_key_button, "click", Qt::QueuedConnection);
    ASSERT_TRUE(wait_until([&] { return drive(window).key_shown() != shown_before; },
                           std::chrono::seconds(5)));
    EXPECT_EQ(window.api_key_entry->echoMode(),
              shown_before ? QLineEdit::Password : QLineEdit::Normal);
    // Without this check the click could have been handled after the fetch had ended, and the test
    // would prove nothing about the time in between.
    EXPECT_TRUE(drive(window).fetching());
    EXPECT_EQ(status_text(window), "Fetching calendar events...");
    // A second click puts the key entry back to the echo mode it had before.
    window.show_api_key_button->click();

    // The wait of 45 seconds leaves 15 seconds beyond the request's own limit, so the fetch is
    // ended by that limit and not by the test giving up.
    ASSERT_TRUE(drive(window).wait_for_fetch(std::chrono::seconds(45)));
    EXPECT_TRUE(status_text(window).starts_with("Fetch failed: An error occurred: "))
        << status_text(window);
    // Tells a time limit that ran out from other failures, which share the same prefix.
    EXPECT_NE(status_text(window).find("timed out"), std::string::npos) << status_text(window);
    expect_controls_back(window);
    EXPECT_EQ(under_test.shown_texts().find(KEY), std::string::npos) << under_test.shown_texts();
    EXPECT_EQ(console.joined().find(KEY), std::string::npos) << console.joined();
}

} // namespace
} // namespace tidewell::test
