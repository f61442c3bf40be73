// The window and another program's hold on the history archive: the window shows and keeps
// answering while the archive is locked, says so in the status line, and tells there what
// became of an archive that a fetch found damaged.
#include "app/core/files/settings_store.hpp"
#include "app/core/history/history_archive.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const year_month_day TODAY{year{2026}, month{3}, day{10}};
// The tests match this only as the start of the status line, so the words after the semicolon stay
// free to differ.
constexpr const char* BUSY_PREFIX = "History archive is busy (locked by another program); ";

// The second row leaves its date blank, yet both rows count towards the "Loaded 2 events" that the
// tests expect.
std::string two_events() {
    return widget_page({
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
         "143K"},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
    });
}

// An archive holding a release or two, as the window leaves it.
void make_archive(const fs::path& file, int releases = 1) {
    // The archive is closed when this function returns, so the caller can then lock the file or
    // overwrite its bytes without a connection of the test's own in the way.
    history::OpenedArchive opened = history::Archive::open(file);
    ASSERT_TRUE(opened.archive);
    std::vector<EventRow> rows;
    for (int i = 0; i < releases; ++i) {
        EventRow row;
        row.date = "2026-03-02";
        // The same day as the text in `date`; change the two together.
        row._date = year{2026} / 3 / 2;
        row.time = "08:30:00";
        // A name per row keeps the releases distinct, so the number asked for is the number the
        // release counts start from.
        row.event = "Event " + std::to_string(i);
        row.currency = "USD";
        row.actual = "1%";
        rows.push_back(row);
    }
    opened.archive->write_fetch("Forex Factory", rows);
}

// Another program's connection holding the archive's exclusive lock until release().
class ArchiveLock {
public:
    explicit ArchiveLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // The archive must already exist with its `indicators` table, or the UPDATE fails. The
        // locking mode comes first because in SQLite's WAL mode BEGIN EXCLUSIVE alone still lets
        // other connections read. Setting each name to itself takes a write without changing any
        // content.
        EXPECT_EQ(sqlite3_exec(db_,
                               "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                               "UPDATE indicators SET name = name;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~ArchiveLock() { release(); }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    // May be called more than once: a test lets go early, and the destructor then finds a null
    // handle and does nothing.
    void release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            // In the exclusive locking mode the file lock outlives the transaction, so closing the
            // connection is what lets the window in, not the ROLLBACK.
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// Handles the window's events until `done` holds or `limit` has passed; the longest the
// window's thread took to handle what was waiting, which stays short while it answers.
struct Watched {
    bool done = false;
    milliseconds longest_stall{};
};
// `done` is asked before the time is checked, so it is evaluated at least once, and the returned
// flag is its last answer even when the limit ends the loop.
Watched watch_until(const std::function<bool()>& done, milliseconds limit) {
    Watched watched;
    QElapsedTimer overall;
    overall.start();
    while (!(watched.done = done()) && overall.elapsed() < limit.count()) {
        QElapsedTimer stall;
        stall.start();
        // The 20 ms bound cannot interrupt a handler that is already running: one that blocks for
        // 800 ms shows up as a stall of about 800 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        watched.longest_stall = std::max(watched.longest_stall, milliseconds(stall.elapsed()));
        // The pause falls outside the timed part, so idle waiting never counts as a stall.
        std::this_thread::sleep_for(milliseconds(5));
    }
    return watched;
}

TEST(WindowArchiveBusy, ALockedArchiveAtStartNeitherHoldsTheWindowNorGoesUnsaid) {
    TempFolder folder;
    ScrapingService service;
    const fs::path settings = folder.path() / "settings.json";
    // The window is given an empty key below, so this saved one accounts for the status text
    // expected at the end.
    _save_api_key("key-1", settings);
    const fs::path archive = folder.path() / history::HISTORY_FILE_NAME;
    make_archive(archive);
    // Taken before the window is built, which is why this test constructs the window itself
    // instead of using WindowUnderTest.
    ArchiveLock lock(archive);
    qt_application();

    QElapsedTimer started;
    started.start();
    TidewellApp window("", WindowSetup{service.endpoints(), settings});
    window.show();
    EXPECT_LT(started.elapsed(), 3000);

    const Watched busy = watch_until([&] { return status_text(window).starts_with(BUSY_PREFIX); },
                                     milliseconds(2500));
    EXPECT_TRUE(busy.done) << status_text(window);
    // Counted from before construction, so this is tighter than the watch's own 2500 ms, which
    // starts only once the window is shown.
    EXPECT_LT(started.elapsed(), 2000);
    EXPECT_LT(busy.longest_stall, milliseconds(500));
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ffbb66");

    // Let go: the check ends well, and the status line says again what it said.
    lock.release();
    EXPECT_TRUE(wait_until(
        [&] { return status_text(window) == "Saved API key loaded from the app folder."; },
        seconds(5)))
        << status_text(window);
}

TEST(WindowArchiveBusy, AFetchWhoseArchiveIsLockedSaysSoThenShowsItsRows) {
    const base::clock::ScopedFixedTime pinned(TODAY);
    WindowUnderTest under_test("key-1");
    TidewellApp& window = *under_test.window;
    const fs::path archive = under_test.view_folder.path() / history::HISTORY_FILE_NAME;
    make_archive(archive);
    under_test.service.set_widget_page(two_events());
    // Locked only after the window has been built, so that the fetch is what meets the lock.
    ArchiveLock lock(archive);

    QElapsedTimer started;
    started.start();
    drive(window).press_fetch();
    const Watched busy = watch_until([&] { return status_text(window).starts_with(BUSY_PREFIX); },
                                     milliseconds(2500));
    EXPECT_TRUE(busy.done) << status_text(window);
    EXPECT_LT(started.elapsed(), 2000);
    EXPECT_LT(busy.longest_stall, milliseconds(500));
    // The fetch is still under way while the message shows: it waits for the archive instead of
    // ending without it.
    EXPECT_TRUE(drive(window).fetching());

    lock.release();
    ASSERT_TRUE(drive(window).wait_for_fetch(seconds(12)));
    EXPECT_EQ(status_text(window), "Loaded 2 events from FX Street.");
    EXPECT_EQ(under_test.table().size(), 2u);
    history::OpenedArchive opened = history::Archive::open_existing(archive);
    ASSERT_TRUE(opened.archive);
    // One release from make_archive and two from the fetch: the rows held up by the lock were
    // written once, beside the old one.
    EXPECT_EQ(opened.archive->release_count(), 3);
}

// Damage that opening the archive does not read: the write of a fetch finds it.
TEST(WindowArchiveBusy, AnArchiveAFetchFindsDamagedIsSetAsideAndTheStatusLineNamesIt) {
    const base::clock::ScopedFixedTime pinned(TODAY);
    WindowUnderTest under_test("key-1");
    TidewellApp& window = *under_test.window;
    const fs::path archive = under_test.view_folder.path() / history::HISTORY_FILE_NAME;
    // Enough releases to make the file reach well past its first 4096 bytes, which the damage
    // below spares.
    make_archive(archive, 200);
    // With a write-ahead log left over, SQLite could read pages from there and miss the damage
    // done to the main file.
    ASSERT_FALSE(fs::exists(archive.string() + "-wal"));
    {
        // Opening for both reading and writing keeps the content, and the enclosing block closes
        // the stream, so the bytes are flushed before the fetch.
        std::fstream bytes(archive, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(4096);
        // The file keeps its length: one of 40960 bytes would get 36864 bytes of filler after an
        // intact first 4096.
        const std::string garbage(fs::file_size(archive) - 4096, '\x5a');
        bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    under_test.service.set_widget_page(two_events());
    under_test.fetch_and_wait();

    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(under_test.view_folder.path())) {
        // Files with the -wal and -shm endings can share the set-aside prefix; they are left out
        // so that the count is of archives alone.
        if (entry.path().filename().string().starts_with("history.sqlite.set-aside-") &&
            !entry.path().filename().string().ends_with("-wal") &&
            !entry.path().filename().string().ends_with("-shm")) {
            aside.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    const std::string status = status_text(window);
    EXPECT_TRUE(status.starts_with("Loaded 2 events from FX Street. The history archive was set "
                                   "aside as " +
                                   aside[0] + " ("))
        << status;
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ffbb66");
    // The rows are in the fresh archive all the same.
    history::OpenedArchive opened = history::Archive::open_existing(archive);
    ASSERT_TRUE(opened.archive);
    // Only the two fetched rows: none of the 200 earlier releases is carried over into the fresh
    // archive.
    EXPECT_EQ(opened.archive->release_count(), 2);
}

} // namespace
} // namespace tidewell::test
