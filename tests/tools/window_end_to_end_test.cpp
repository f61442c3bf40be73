/*
 * Loads the same calendar events through the window and through the CLI and checks that they
 * agree. Both get the key from one settings file and their pages from one local substitute server,
 * which the fixture starts before any test body runs. The window's CSV export is compared with the
 * CLI's standard output, and the window's status line is looked for in the CLI's error output. A
 * second test puts a wrong key in the settings file and expects the same failure text from both.
 */
#include "app/window/common/prompts.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"
#include "child_process.hpp"
#include "sample_pages/sample_events.hpp"
#include "scraper_substitute/substitute_server.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono;
using tidewell::sample::DaySpan;
using tidewell::test::drive;

constexpr const char* key = "window-test-key";

std::string iso(year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// Runs the Qt event loop in slices of up to 20 ms until the fetch ends or 30 seconds pass. Without
// these calls nothing in the test would hand Qt its pending events while it waits. ASSERT_FALSE
// returns from this helper alone, so the caller goes on after a failure here.
void wait_for_fetch(tidewell::TidewellApp& window) {
    QDeadlineTimer deadline(30'000);
    while (drive(window).fetching() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(drive(window).fetching()) << "the fetch did not finish";
}

// The window and the CLI, both talking to one substitute that generates pages around the
// machine's real date (the CLI runs as its own process; its clock cannot be pinned).
class WindowAndCli : public ::testing::Test {
protected:
    WindowAndCli()
        : server(config()) {
        tidewell::test::qt_application();
        server.bind(0);
        server.start();
        settings = folder.path() / "settings.json";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a window or the CLI reads it.
        std::ofstream(settings) << "{\"api_key\": \"" << key << "\"}\n";
        // The CLI's history archive goes into the test's folder, not the user's.
        ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    }

    // Static because it runs in the initializer list, before `folder` and `settings` are
    // constructed.
    static tidewell::substitute::SubstituteConfig config() {
        tidewell::substitute::SubstituteConfig settings;
        settings.api_key = key;
        return settings;
    }

    tidewell::WindowSetup setup() const {
        return {
            {server.base_url(), "https://www.forexfactory.com", "https://calendar.fxstreet.com"},
            settings};
    }

    // The shared settings file and server address come first, then the test's own arguments, so
    // each run uses the same key and server as the window.
    tidewell::test::ProgramResult run_cli(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{TIDEWELL_CLI_PROGRAM, "--settings", settings.string(),
                                         "--scraper-url", server.base_url()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return tidewell::test::run_program(command);
    }

    tidewell::substitute::SubstituteServer server;
    tidewell::test::TempFolder folder;
    std::filesystem::path settings;
};

// `source` goes to both programs; the label is what the window is told to pick, the key is what
// follows --timeframe.
struct Case {
    const char* source;
    const char* timeframe_label;
    const char* timeframe_key;
};

TEST_F(WindowAndCli, BothLoadTheSameEventsAndTheCliCsvEqualsTheWindowsExport) {
    const year_month_day today = base::clock::local_today();
    // These dates cross a month end: seven days in a common year, eight in a leap year.
    const DaySpan window_days{today.year() / February / 25, today.year() / March / 3};
    const Case cases[] = {
        {"FX Street", "Today", "today"},          {"FX Street", "This week", "week"},
        {"FX Street", "This month", "month"},     {"FX Street", "Specific dates", "specific"},
        {"Forex Factory", "Today", "today"},      {"Forex Factory", "This week", "week"},
        {"Forex Factory", "This month", "month"}, {"Forex Factory", "Specific dates", "specific"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + ", " + c.timeframe_label);
        tidewell::TidewellApp window({}, setup());
        ASSERT_TRUE(window.fetch_button->isEnabled()) << "the saved key was not activated";
        const bool specific = std::string_view(c.timeframe_key) == "specific";
        if (specific) {
            drive(window).set_dates(iso(window_days.first), iso(window_days.last));
        }
        drive(window).pick_source(c.source);
        // Lets any fetch started by picking the source end before the time frame changes.
        wait_for_fetch(window);
        drive(window).pick_time_frame(c.timeframe_label);
        // The specific dates are fetched by a click, while the other time frames count on the pick
        // itself to start the fetch.
        if (specific) {
            window.fetch_button->click();
        }
        wait_for_fetch(window);
        const std::string status = drive(window).status();
        ASSERT_TRUE(status.starts_with("Loaded ")) << status;
        // Two empty exports would also compare equal, so the comparison below needs at least one
        // row.
        ASSERT_FALSE(drive(window).rows()->empty()) << status;

        const auto exported = folder.path() / "window-export.csv";
        // The answer has to be set before the export that will ask for it.
        tidewell::window::prompts::set_next_save_answer(QString::fromStdString(exported.string()));
        drive(window).export_csv();

        std::vector<std::string> arguments{"--source", c.source, "--timeframe", c.timeframe_key};
        if (specific) {
            arguments.insert(arguments.end(),
                             {"--start", iso(window_days.first), "--end", iso(window_days.last)});
        }
        const auto cli = run_cli(arguments);
        ASSERT_EQ(cli.exit_code, 0) << cli.err;
        EXPECT_EQ(cli.out, tidewell::test::read_file(exported));
        // The status has to appear somewhere in the error output, which may hold other text as
        // well.
        EXPECT_NE(cli.err.find(status), std::string::npos)
            << "window: " << status << "\ncli: " << cli.err;
    }
}

TEST_F(WindowAndCli, AWrongKeyFailsInTheStatusLineAsInTheCli) {
    // Opening the file truncates it, so this replaces the settings written by the constructor. It
    // must come before the window is built and the CLI is run.
    std::ofstream(settings) << "{\"api_key\": \"not-the-key\"}\n";
    for (const char* source : {"FX Street", "Forex Factory"}) {
        tidewell::TidewellApp window({}, setup());
        drive(window).pick_source(source);
        wait_for_fetch(window);
        EXPECT_EQ(drive(window).status(), "Fetch failed: Error fetching HTML content: 401")
            << source;

        const auto cli = run_cli({"--source", source});
        EXPECT_EQ(cli.exit_code, 1);
        EXPECT_NE(cli.err.find("Fetch failed: Error fetching HTML content: 401"), std::string::npos)
            << cli.err;
    }
}

} // namespace
