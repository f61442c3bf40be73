// The window starts on damaged, hostile or oversized files of its own: it comes up as quickly
// as without them, with the defaults and one start-up warning naming the file, and it never
// writes through a link to something that is not a regular file.
#include "app/core/files/settings_store.hpp"
#include "app/window/fetch/fetch_cache_file.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QSettings>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Starts real windows on spoiled files and compares their status text, choices and start-up time
// with what a clean start would give. Each test prepares the files through WindowOnFiles first and
// then calls open(), which can be called again to start afresh on whatever the previous window
// left behind. The helpers rebuild the expected warnings word for word, so an extra or differently
// worded one fails the comparison. Where a FIFO is used, FifoWithRescue reports whether something
// got stuck waiting on it.
const std::string KEY = "key-damaged-files-5120";

// Replaces the whole file. The temporary stream closes before the function returns, so a window
// opened next sees the full text.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A window whose files live in one folder, with a saved key.
struct WindowOnFiles {
    // Qt's application object must exist before a widget is built. The window itself is left to
    // open(), which gives a test time to spoil the files.
    WindowOnFiles() {
        qt_application();
        _save_api_key(KEY, settings_path);
    }

    // Constructs and shows the window; `startup` is how long that took.
    TidewellApp& open() {
        // The old window goes first, so that two windows never work on the same files at once, and
        // before the clock starts, so that its teardown is not counted in `startup`.
        window.reset();
        const auto start = steady_clock::now();
        window = std::make_unique<TidewellApp>(
            "", WindowSetup{service.endpoints(), settings_path, preferences_path, cache_path});
        window->show();
        startup = steady_clock::now() - start;
        return *window;
    }

    // The member order matters: the three paths below are built from this folder, and the window,
    // declared after the folders and the service, is destroyed before them.
    TempFolder folder;
    TempFolder elsewhere; // targets of links
    ScrapingService service;
    fs::path settings_path = folder.path() / "settings.json";
    fs::path preferences_path = folder.path() / "preferences.ini";
    fs::path cache_path = folder.path() / "last_fetch.json";
    std::unique_ptr<TidewellApp> window;
    steady_clock::duration startup{};
};

// Well above a normal start on a loaded machine; far below the seconds the damaged files cost
// when read whole.
constexpr auto QUICK_START = seconds(4);

std::string cache_warning(const fs::path& file, const std::string& what) {
    return "Startup warning: Saved events were not shown: the saved events in " + file.string() +
           " " + what + ".";
}

std::string damaged_cache_warning(const fs::path& file, const std::string& why) {
    return "Startup warning: Saved events were not shown: the saved events are damaged (" + why +
           ") in " + file.string() + ".";
}

std::string preferences_warning(const fs::path& file, const std::string& why) {
    return "Startup warning: Saved preferences could not be read from " + file.string() + " (" +
           why + "); the defaults are used.";
}

TEST(DamagedFiles, WindowStartsQuicklyWithTheDefaultsAndOneWarning) {
    struct Case {
        std::string name;
        // Spoils the files; returns the FIFO to watch, if any.
        std::function<std::unique_ptr<FifoWithRescue>(WindowOnFiles&)> spoil;
        // Takes the files because the temporary folder's path, which the warning quotes, is known
        // only once they exist.
        std::function<std::string(const WindowOnFiles&)> warning;
    };
    const std::vector<Case> cases = {
        {"a FIFO as the cache",
         [](WindowOnFiles& w) { return std::make_unique<FifoWithRescue>(w.cache_path); },
         [](const WindowOnFiles& w) {
             return cache_warning(w.cache_path, "are not in a regular file");
         }},
        {"a FIFO as the preferences",
         [](WindowOnFiles& w) { return std::make_unique<FifoWithRescue>(w.preferences_path); },
         [](const WindowOnFiles& w) {
             return preferences_warning(w.preferences_path, "not a regular file");
         }},
        {"a cache linked to /dev/zero",
         [](WindowOnFiles& w) {
             fs::create_symlink("/dev/zero", w.cache_path); // only ever read
             return nullptr;
         },
         [](const WindowOnFiles& w) {
             return cache_warning(w.cache_path, "are not in a regular file");
         }},
        {"a cache of 32 MB of [",
         [](WindowOnFiles& w) {
             // Over 33 million opening brackets with no closing one: a parser that recursed once
             // per bracket would run out of stack long before the end.
             write_text(w.cache_path, std::string(32 * 1024 * 1024, '['));
             return nullptr;
         },
         [](const WindowOnFiles& w) {
             return damaged_cache_warning(w.cache_path, "nested too deep");
         }},
        {"a cache whose version is nested 100,000 deep",
         [](WindowOnFiles& w) {
             // The brackets balance and the format text is in place, so depth is the only thing
             // that can be refused here.
             write_text(w.cache_path, R"({"format": "tidewell last fetch", "version": )" +
                                          std::string(100000, '[') + std::string(100000, ']') +
                                          "}");
             return nullptr;
         },
         [](const WindowOnFiles& w) {
             return damaged_cache_warning(w.cache_path, "nested too deep");
         }},
        {"preferences over 1 MB",
         [](WindowOnFiles& w) {
             // Both choices are well formed and differ from the expected defaults, so a window
             // that read just the start of the file would show Forex Factory or At releases and
             // fail.
             std::string text = "[view]\nsource=Forex Factory\nrefresh=At releases\n[padding]\n";
             // Each line takes 104 to 108 bytes, so about 19,500 of them carry the text past 2 MB,
             // twice the limit named in the warning.
             for (int i = 0; text.size() <= 2 * 1024 * 1024; ++i) {
                 text += "k" + std::to_string(i) + "=" + std::string(100, 'x') + "\n";
             }
             write_text(w.preferences_path, text);
             return nullptr;
         },
         [](const WindowOnFiles& w) {
             return preferences_warning(w.preferences_path, "larger than 1 MB");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh files for each case, so no damage carries over. The FIFO is declared later and
        // therefore goes before the folder it lies in.
        WindowOnFiles files;
        const auto fifo = c.spoil(files);
        TidewellApp& window = files.open();
        EXPECT_LT(files.startup, QUICK_START) << duration_cast<milliseconds>(files.startup).count();
        if (fifo) {
            EXPECT_FALSE(fifo->rescued()) << "the start waited for a writer";
        }
        EXPECT_TRUE(window.isVisible());
        // Whole-text equality, not a search: a second warning added to the status would fail here.
        EXPECT_EQ(status_text(window), c.warning(files));
        EXPECT_TRUE(drive(window).rows()->empty());
        EXPECT_EQ(window.source_menu->currentText().toStdString(), "FX Street");
        EXPECT_EQ(window.scheduler->refresh_menu->currentText().toStdString(), "Off");
        // Starting up must not fetch by itself, even when there are no saved rows to show.
        EXPECT_TRUE(files.service.requested_pages().empty());
    }
}

// The next save replaces an oversized preferences file whole, with only what the window keeps.
TEST(DamagedFiles, OversizedPreferencesAreReplacedByTheNextSave) {
    WindowOnFiles files;
    write_text(files.preferences_path, "[view]\nsource=Forex Factory\n[padding]\nk=" +
                                           std::string(2 * 1024 * 1024, 'x') + "\n");
    TidewellApp& window = files.open();
    ASSERT_NE(status_text(window).find("larger than 1 MB"), std::string::npos);
    window.scheduler->refresh_menu->setCurrentText("At releases");
    // setCurrentText does not emit activated, which Qt keeps for a user's own choice, so the
    // signal is sent by hand to trigger the save.
    emit window.scheduler->refresh_menu->activated(window.scheduler->refresh_menu->currentIndex());
    // The file held over 2 MB; a size below 64 KB shows that the padding was dropped rather than
    // copied along.
    EXPECT_LT(fs::file_size(files.preferences_path), 64u * 1024);
    // This destroys the first window, so `window` must not be used from here on.
    TidewellApp& again = files.open();
    EXPECT_EQ(again.scheduler->refresh_menu->currentText().toStdString(), "At releases");
    // Forex Factory stood in the oversized file. Its absence shows that the save did not bring
    // back values the window had refused to load.
    EXPECT_EQ(again.source_menu->currentText().toStdString(), "FX Street");
    EXPECT_EQ(status_text(again), "Saved API key loaded from the app folder.");
}

// The geometry Qt saved, as QWidget::saveGeometry writes it, with every rectangle `side` square.
QByteArray square_geometry(int side) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes how the stream encodes the rectangles, whatever Qt version runs the test, so that
    // restoreGeometry can read them.
    out.setVersion(QDataStream::Qt_4_0);
    const QRect rect(0, 0, side, side);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rect << rect << qint32(0) << quint8(0)
        << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width()) << rect;
    return bytes;
}

TEST(DamagedFiles, RestoredGeometryStaysOnTheScreen) {
    WindowOnFiles files;
    {
        // The inner scope matters: QSettings writes its pending values out when destroyed, which
        // has to happen before open() reads the file.
        QSettings preferences(QString::fromStdString(files.preferences_path.string()),
                              QSettings::IniFormat);
        // Two billion still fits a 32-bit int, so the rectangle is valid as data and only its size
        // is absurd.
        preferences.setValue("window/geometry", square_geometry(2000000000));
    }
    TidewellApp& window = files.open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Never larger than the screen, unless the built-in size is (the offscreen screen is small).
    EXPECT_LE(window.width(), std::max(screen.width(), 1180));
    EXPECT_LE(window.height(), std::max(screen.height(), 700));
    // The frame's corner is checked, not the content's, so the title bar stays within reach of the
    // mouse.
    EXPECT_TRUE(screen.contains(window.frameGeometry().topLeft()));
    EXPECT_TRUE(window.close());
}

// Saving the view and the fetched rows refuses a link to a FIFO: the link and the FIFO stay.
TEST(DamagedFiles, LinksToAFifoAreNeitherWrittenThroughNorReplaced) {
    WindowOnFiles files;
    files.service.set_widget_page(widget_page({{"Tuesday, Mar 10", "14:30", "United States", "USD",
                                                "Nonfarm Payrolls", "151K", "160K", "143K"}}));
    const fs::path preferences_fifo = files.elsewhere.path() / "preferences_fifo";
    const fs::path cache_fifo = files.elsewhere.path() / "cache_fifo";
    // An optional lets the test end each watcher at a chosen moment, while the paths stay
    // available for the checks that follow.
    std::optional<FifoWithRescue> waiting_preferences{std::in_place, preferences_fifo};
    std::optional<FifoWithRescue> waiting_cache{std::in_place, cache_fifo};
    fs::create_symlink(preferences_fifo, files.preferences_path);
    fs::create_symlink(cache_fifo, files.cache_path);

    const base::clock::ScopedFixedTime pinned{local_days{year{2026} / 3 / 10} + hours{10}};
    TidewellApp& window = files.open();
    window.scheduler->refresh_menu->setCurrentText("At releases");
    emit window.scheduler->refresh_menu->activated(window.scheduler->refresh_menu->currentIndex());
    drive(window).press_fetch();
    ASSERT_TRUE(drive(window).wait_for_fetch());
    // rfind with position 0 matches only at the very start. The fetch must still report its rows
    // although they cannot be saved through the link.
    EXPECT_EQ(status_text(window).rfind("Loaded ", 0), 0u) << status_text(window);
    // Closing and then destroying the window gets any saving done on the way out finished before
    // the links and FIFOs are examined.
    window.close();
    files.window.reset();

    // Asked before the watchers are reset, since their answer is gone afterwards.
    EXPECT_FALSE(waiting_preferences->rescued());
    EXPECT_FALSE(waiting_cache->rescued());
    waiting_preferences.reset();
    waiting_cache.reset();
    for (const fs::path& link : {files.preferences_path, files.cache_path}) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    }
    for (const fs::path& fifo : {preferences_fifo, cache_fifo}) {
        EXPECT_TRUE(fs::is_fifo(fifo)) << fifo;
    }
    // Exactly the two FIFOs: a temporary file left beside a link's target would make the count
    // three.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(files.elsewhere.path()), fs::directory_iterator{}), 2);
}

} // namespace
} // namespace tidewell::test
