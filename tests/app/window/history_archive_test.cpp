// The window and the history archive beside its kept fetch: every successful fetch goes in, a
// damaged archive found at start is set aside with a start-up warning, and an archive that
// cannot be written leaves the fetch as it was.
#include "app/core/history/history_archive.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/window/settings/data_files.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The pages below give their day as "Tuesday, Mar 10" without a year; the pinned clock puts the
// test on that same day.
const year_month_day TODAY{year{2026}, month{3}, day{10}};

// The second row leaves its date blank and so falls on the day above it, which is why a later page
// that spells the date out reaches the same release. It also has no actual value yet.
std::string two_events() {
    return widget_page({
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
         "143K"},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
    });
}

fs::path archive_file(const WindowUnderTest& under_test) {
    return under_test.view_folder.path() / history::HISTORY_FILE_NAME;
}

// Gives -1 when the archive cannot be opened, which keeps that apart from an archive that opens
// with no releases (0).
std::int64_t releases_in(const fs::path& file) {
    history::OpenedArchive opened = history::Archive::open_existing(file);
    return opened.archive ? opened.archive->release_count() : -1;
}

TEST(WindowHistory, EveryFetchGoesIntoTheArchiveBesideTheKeptFetch) {
    const base::clock::ScopedFixedTime pinned(TODAY);
    WindowUnderTest under_test("key-1");
    under_test.service.set_widget_page(two_events());
    // Building the window must not create the archive; the first fetch does.
    EXPECT_FALSE(fs::exists(archive_file(under_test)));

    under_test.fetch_and_wait();
    EXPECT_EQ(status_text(*under_test.window), "Loaded 2 events from FX Street.");
    EXPECT_EQ(releases_in(archive_file(under_test)), 2);

    // Fetched again: the release is updated, not repeated.
    under_test.service.set_widget_page(widget_page(
        {{"Tuesday, Mar 10", "15:00", "Euro Zone", "EUR", "ECB Rate", "4.75%", "4.5%", "4.5%"}}));
    // The same event at the same time, now with an actual value: the count stays at 2 and 4.75%
    // fills the blank.
    under_test.fetch_and_wait();
    history::OpenedArchive opened = history::Archive::open_existing(archive_file(under_test));
    ASSERT_TRUE(opened.archive);
    EXPECT_EQ(opened.archive->release_count(), 2);
    // An indicator is looked up by name, currency and source together.
    const auto ecb = opened.archive->find_indicators({"ECB Rate", "EUR", "FX Street"});
    ASSERT_EQ(ecb.size(), 1u);
    const auto releases = opened.archive->releases(ecb[0].id, history::ReleaseOrder::oldest_first);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].actual.text, "4.75%");
    EXPECT_EQ(releases[0].row.country, "Euro Zone");
    EXPECT_EQ(releases[0].row.time_zone, "America/New_York");
}

TEST(WindowHistory, AnArchiveThatCannotBeWrittenLeavesTheRowsShown) {
    const base::clock::ScopedFixedTime pinned(TODAY);
    WindowUnderTest under_test("key-1");
    // A folder in the file's place stops the archive from being opened whatever rights the tests
    // run with, which a read-only file would not do for an administrator.
    fs::create_directory(archive_file(under_test));
    under_test.service.set_widget_page(two_events());
    under_test.fetch_and_wait();
    // The status line says why the rows are not archived.
    EXPECT_EQ(status_text(*under_test.window),
              "Loaded 2 events from FX Street. The history archive " +
                  archive_file(under_test).string() +
                  " is not a regular file; releases are not archived.");
    // The fetch keeps its rows although the archive failed, and the folder in the way is not
    // removed or replaced.
    EXPECT_EQ(under_test.table().size(), 2u);
    EXPECT_TRUE(fs::is_directory(archive_file(under_test)));
}

TEST(WindowHistory, ADamagedArchiveIsSetAsideAtStartWithAWarning) {
    // Set up by hand rather than through the usual fixture, because the damaged file must be in
    // place before the window is built: the archive is examined at start.
    TempFolder folder;
    ScrapingService service;
    const fs::path settings = folder.path() / "settings.json";
    _save_api_key("key-1", settings);
    const fs::path archive = folder.path() / history::HISTORY_FILE_NAME;
    // An SQLite file opens with a fixed text header, so 3000 bytes of 0x01 are no database. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before the
    // window starts.
    std::ofstream(archive, std::ios::binary) << std::string(3000, '\x01');

    qt_application();
    TidewellApp window("", WindowSetup{service.endpoints(), settings});
    const std::string status = status_text(window);
    EXPECT_TRUE(status.starts_with(
        "Startup warning: The history archive was set aside as history.sqlite.set-aside-"))
        << status;
    // 0 and not -1: a new, empty archive stands where the damaged one was.
    EXPECT_EQ(releases_in(archive), 0);
    // The name's ending varies, so files are counted by prefix. Exactly one shows that the damaged
    // file was kept and set aside once.
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        aside += entry.path().filename().string().starts_with("history.sqlite.set-aside-");
    }
    EXPECT_EQ(aside, 1);
}

// tidewell-cli works out the folder without the toolkit: it must be the one the window's
// toolkit names for its kept fetch, wherever the environment puts it.
TEST(WindowHistory, TheWindowAndTheCommandLineFindTheSameArchive) {
    qt_application();
    // The application name and the environment belong to the whole process, so their values are
    // saved here and put back at the end for the tests that follow.
    const QString name_before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Tidewell");
    // Copies the text, since the pointer from `getenv` may not survive a later `setenv`. An unset
    // variable is kept as nullopt, apart from one set to an empty string.
    const auto saved = [](const char* variable) -> std::optional<std::string> {
        const char* value = std::getenv(variable);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    // Puts back a saved value, or unsets the variable for nullopt. The loop below also uses it to
    // set up its cases.
    const auto restore = [](const char* variable, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(variable, value->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    };
    const auto home_before = saved("HOME");
    const auto data_before = saved("XDG_DATA_HOME");
    TempFolder home;
    TempFolder data;
    struct Case {
        std::optional<std::string> data_home;
        fs::path expected_folder;
    };
    const std::vector<Case> cases = {
        {data.path().string(), data.path() / "Tidewell"},
        {std::nullopt, home.path() / ".local" / "share" / "Tidewell"},
        // Not an XDG base folder: ignored, or the archive would follow the current folder.
        {"relative/data", home.path() / ".local" / "share" / "Tidewell"},
    };
    ::setenv("HOME", home.path().c_str(), 1);
    for (const auto& c : cases) {
        restore("XDG_DATA_HOME", c.data_home);
        // An empty setup names no settings file, so the folder comes from the toolkit.
        const fs::path window_file = window::history_file(WindowSetup{});
        // Paths are compared in normal form, so that a different spelling of the same folder does
        // not count as a difference.
        EXPECT_EQ(window_file.lexically_normal(),
                  (c.expected_folder / history::HISTORY_FILE_NAME).lexically_normal());
        EXPECT_EQ(history::default_history_file().lexically_normal(),
                  window_file.lexically_normal());
    }
    // Reached even when a case fails, because the loop uses EXPECT; an ASSERT there would return
    // early and leave the changed environment behind.
    restore("HOME", home_before);
    restore("XDG_DATA_HOME", data_before);
    QCoreApplication::setApplicationName(name_before);
}

} // namespace
} // namespace tidewell::test
