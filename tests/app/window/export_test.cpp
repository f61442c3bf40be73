// "Export CSV": the visible rows in fetch order, the save dialog and its failures.
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

namespace tidewell::test {
namespace {

using window::ShownMessage;

class WindowExport : public ::testing::Test {
protected:
    void load_rows() {
        // Fields run date, time, country, currency, event, actual, consensus, previous. An empty
        // date takes the one above it, so the ECB row falls on March 10, and the last row is
        // earlier than the first, which makes fetch order differ from date order.
        under_test.service.set_widget_page(widget_page({
            {"Tuesday, Mar 10", "14:30", "United States", "USD", "Fed \"Beige\" Book, summary", "",
             "1.5%", "1.2%"},
            {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "4.5%", "4.5%", "4.25%"},
            {"Monday, Mar 09", "09:00", "Canada", "CAD", "usd/cad flows", "", "", ""},
        }));
        under_test.fetch_and_wait();
        ASSERT_EQ(drive(window).rows()->size(), 3u);
    }

    // Declared before the window, so the clock is already fixed when the window is built and stays
    // so until it is gone. It supplies the year for the page's dates and the day in the suggested
    // file name.
    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowExport, WritesTheSearchedRowsInFetchOrder) {
    load_rows();
    drive(window).click_heading("Event"); // the file ignores the table's order
    // Blanks around the text and letter case do not count: the first row matches by its currency
    // and "usd/cad flows" by its name, although its currency is CAD. The EUR row drops out,
    // leaving two of three.
    window.search_entry->setText(" USD ");
    const auto path = under_test.folder.path() / "events.csv";
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.export_button->click();

    EXPECT_TRUE(window::prompts::shown_messages().empty());
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. A field with a
    // comma or a quote is quoted and its inner quotes are doubled, so Fed "Beige" Book, summary
    // becomes "Fed ""Beige"" Book, summary".
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBF"
                               "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n"
                               "2026-03-10,14:30:00,\"Fed \"\"Beige\"\" Book, summary\",United "
                               "States,USD,1.5%,1.2%,\r\n"
                               "2026-03-09,09:00:00,usd/cad flows,Canada,CAD,,,\r\n");
    EXPECT_EQ(status_text(window), "Exported 2 events to " + path.string());

    const auto requests = window::prompts::save_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title.toStdString(), "Export calendar events");
    EXPECT_EQ(requests[0].default_suffix.toStdString(), "csv");
    EXPECT_EQ(requests[0].filters,
              (QStringList{"CSV files (*.csv)", "CSV with impact, sources and time zone (*.csv)",
                           "All files (*.*)"}));
    // The name is made from the source and the current day, here the fixed one.
    EXPECT_EQ(requests[0].suggested_name.toStdString(), "tidewell-fx-street-2026-03-10.csv");
}

// The file type chosen in the dialog: the second one adds the impact, the sources and the time
// zone after the eight columns; the others write the plain file, byte for byte.
TEST_F(WindowExport, TheChosenFileTypeDecidesTheColumns) {
    // Each row is paired with its impact rating: "3" comes out as High and an empty one as an
    // empty field. The holiday has no time either and is exported as 00:00:00.
    under_test.service.set_widget_page(rated_widget_page({
        {{"Tuesday, Mar 10", "14:30", "United States", "USD", "CPI, core", "0.4%", "0.3%", "0.2%"},
         "3"},
        {{"", "", "Japan", "JPY", "Bank Holiday", "", "", ""}, ""},
    }));
    under_test.fetch_and_wait();
    ASSERT_EQ(drive(window).rows()->size(), 2u) << status_text(window);

    const std::string plain =
        "\xEF\xBB\xBF"
        "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n"
        "2026-03-10,14:30:00,\"CPI, core\",United States,USD,0.3%,0.2%,0.4%\r\n"
        "2026-03-10,00:00:00,Bank Holiday,Japan,JPY,,,\r\n";
    // The holiday line has five empty fields between JPY and the time zone: consensus, previous,
    // actual, impact and sources.
    const std::string detailed =
        "\xEF\xBB\xBF"
        "Date,Time,Event,Country,Currency,Consensus,Previous,Actual,Impact,Sources,Time zone\r\n"
        "2026-03-10,14:30:00,\"CPI, core\",United States,USD,0.3%,0.2%,0.4%,High,,"
        "America/New_York\r\n"
        "2026-03-10,00:00:00,Bank Holiday,Japan,JPY,,,,,,America/New_York\r\n";
    const std::pair<QString, std::string> cases[] = {
        {"CSV files (*.csv)", plain},
        {"CSV with impact, sources and time zone (*.csv)", detailed},
        {"All files (*.*)", plain},
    };
    for (const auto& [filter, bytes] : cases) {
        SCOPED_TRACE(filter.toStdString());
        // The same path serves all three cases, so each export replaces the one before. The third
        // file is shorter than the second, and a tail left over from it would fail the comparison.
        const auto path = under_test.folder.path() / "events.csv";
        window::prompts::set_next_save_answer(QString::fromStdString(path.string()), filter);
        drive(window).export_csv();
        EXPECT_EQ(read_file(path), bytes);
        EXPECT_EQ(status_text(window), "Exported 2 events to " + path.string());
    }
    EXPECT_TRUE(window::prompts::shown_messages().empty());
}

// The dialog opens in the Documents folder, or in the home folder where there is none.
TEST_F(WindowExport, TheDialogOpensInDocumentsOrElseAtHome) {
    load_rows();
    struct HomeFor {
        explicit HomeFor(const std::filesystem::path& home) {
            // The value is copied into a string at once, because the pointer from getenv may not
            // survive the setenv that follows.
            if (const char* value = std::getenv("HOME")) {
                before = value;
            }
            ::setenv("HOME", home.c_str(), 1);
        }
        ~HomeFor() {
            // An unset HOME is told apart from an empty one, so the environment ends up exactly as
            // it was found.
            if (before) {
                ::setenv("HOME", before->c_str(), 1);
            } else {
                ::unsetenv("HOME");
            }
        }
        std::optional<std::string> before;
    };
    // Declared before home_for, so HOME is put back before the folder it points to is removed.
    const TempFolder home;
    const HomeFor home_for(home.path());
    drive(window).export_csv();
    // Created between the two exports: the first finds no Documents folder and the second does,
    // which also shows that the place is looked up anew each time.
    std::filesystem::create_directory(home.path() / "Documents");
    drive(window).export_csv();

    const auto requests = window::prompts::save_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].directory.toStdString(), home.path().string());
    EXPECT_EQ(requests[1].directory.toStdString(), (home.path() / "Documents").string());
}

TEST_F(WindowExport, CancellingWritesNothingAndSaysNothing) {
    load_rows();
    const std::string status_before = status_text(window);
    // An empty answer stands for a dialog closed without choosing a file.
    window::prompts::set_next_save_answer(std::nullopt);
    drive(window).export_csv();
    EXPECT_EQ(window::prompts::save_requests().size(), 1u);
    EXPECT_TRUE(window::prompts::shown_messages().empty());
    EXPECT_EQ(status_text(window), status_before);
    // The settings file is all the folder should hold, so listing it would reveal an export or a
    // temporary file under any name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(under_test.folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

TEST_F(WindowExport, NoVisibleRowsShowsTheInformationBox) {
    // Two ways to have nothing to export: no fetch yet, and three loaded rows that the search
    // hides.
    for (bool loaded : {false, true}) {
        // Without this the second pass would also count the first pass's message and find two.
        window::prompts::clear_record();
        if (loaded) {
            load_rows();
            window.search_entry->setText("no such event");
        }
        drive(window).export_csv();
        const auto shown = window::prompts::shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, ShownMessage::Kind::information);
        EXPECT_EQ(shown[0].title.toStdString(), "No events");
        EXPECT_EQ(shown[0].text.toStdString(), "There are no visible events to export.");
        // The check for rows comes before the dialog, so the user is never asked for a name in
        // vain.
        EXPECT_TRUE(window::prompts::save_requests().empty());
    }
}

// Destinations that cannot be written, and the system's word for why.
struct FailingPathCase {
    // Also used as the test's name suffix, which may hold only letters, digits and underscores.
    const char* name;
    std::string path; // relative to the test folder unless absolute
    // Looked for anywhere in the message, so the text around it may change.
    const char* reason;
};

class WindowExportFailure : public WindowExport,
                            public ::testing::WithParamInterface<FailingPathCase> {};

TEST_P(WindowExportFailure, ShowsTheErrorBoxAndKeepsTheStatus) {
    const FailingPathCase& c = GetParam();
    load_rows();
    const std::string status_before = status_text(window);
    const std::filesystem::path path = std::filesystem::path(c.path).is_absolute()
                                           ? std::filesystem::path(c.path)
                                           : under_test.folder.path() / c.path;
    // Made for every case, though only PathIsAFolder exports to it; the other two ignore it.
    std::filesystem::create_directory(under_test.folder.path() / "a_folder");
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    drive(window).export_csv();
    const auto shown = window::prompts::shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ShownMessage::Kind::error);
    EXPECT_EQ(shown[0].title.toStdString(), "Export failed");
    EXPECT_NE(shown[0].text.toStdString().find(c.reason), std::string::npos)
        << shown[0].text.toStdString();
    // A failed export changes neither the status line nor the loaded rows; the error box alone
    // reports it.
    EXPECT_EQ(status_text(window), status_before);
    EXPECT_EQ(drive(window).rows()->size(), 3u);
}

// The cases fail at different stages: a missing parent folder and a folder as target give no file
// to write, while /dev/full can be opened but answers writes with "No space left on device".
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowExportFailure,
    ::testing::Values(FailingPathCase{"MissingFolder", "missing/events.csv",
                                      "No such file or directory"},
                      FailingPathCase{"PathIsAFolder", "a_folder", "Is a directory"},
                      FailingPathCase{"DiskFull", "/dev/full", "No space left on device"}),
    [](const auto& test) { return std::string(test.param.name); });

// With nothing loaded, an export ends in the "No events" box, so that box is proof enough that the
// shortcut reached the export, and no rows or dialog answer are needed.
TEST_F(WindowExport, CtrlEActsAsExport) {
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts are delivered to the active window only, so the key must wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    const auto shown = window::prompts::shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title.toStdString(), "No events");
}

// A write that fails part-way (here a file-size limit, the signal ignored so that it ends in
// EFBIG) leaves the old export as it was and no temporary file beside it.
TEST_F(WindowExport, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    load_rows();
    const auto path = under_test.folder.path() / "events.csv";
    // The stream is a temporary that closes at the end of this statement, so the old content is on
    // disk before the export starts.
    std::ofstream(path, std::ios::binary) << "old export, kept whole\n";
    // A set, because the order in which a directory lists its entries is not defined.
    auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(under_test.folder.path())) {
            found.insert(entry.path().filename().string());
        }
        return found;
    };
    const std::set<std::string> names_before = names();
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));

    struct sigaction ignore {};
    struct sigaction earlier {};
    ignore.sa_handler = SIG_IGN;
    // Must come before the limit is lowered: by default this signal ends the process.
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &earlier), 0);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Sixteen bytes are fewer than the header line alone, so any export runs into the limit. Only
    // the soft limit drops; the hard one is kept, or an ordinary user could not raise the soft one
    // again.
    const rlimit small{16, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    drive(window).export_csv();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &earlier, nullptr);

    // The limit covers the whole process, including the test's own output files, so results are
    // examined only after it has been lifted.
    const auto shown = window::prompts::shown_messages();
    EXPECT_EQ(read_file(path), "old export, kept whole\n");
    ASSERT_EQ(shown.size(), 1u) << status_text(window);
    EXPECT_EQ(shown[0].title.toStdString(), "Export failed");
    EXPECT_EQ(shown[0].text.toStdString(), "File too large: '" + path.string() + "'");
    EXPECT_EQ(names(), names_before);
}

} // namespace
} // namespace tidewell::test
