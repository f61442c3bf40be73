// The history pane of a table row: opened by Enter, a double click or the row's context menu,
// it lists the indicator's archived releases newest first with a chart, figures and an export.
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/history/history_action.hpp"
#include "app/window/history/history_fill_bar.hpp"
#include "app/window/history/history_pane.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/page_addresses.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Falls between the March and April releases used below, so April's is still to come.
const year_month_day TODAY{year{2026}, month{3}, day{10}};

// A release of a monthly indicator as a fetch gives it; values in thousands.
EventRow payrolls(const std::string& date, const std::string& actual, const std::string& consensus,
                  const std::string& previous) {
    // An empty `actual` stands for a release still to come: its published text stays empty too and
    // no outcome is set. The numbers are given without their unit, and the published texts add the
    // K that the pane shows.
    EventRow row;
    row.date = date;
    row._date = parse_date_with_format(date, "%Y-%m-%d");
    row.time = "08:30:00";
    row.event = "Nonfarm Payrolls";
    row.country = "United States";
    row.currency = "USD";
    row.actual = actual;
    row.consensus = consensus;
    row.previous = previous;
    row.published_actual = actual.empty() ? "" : actual + "K";
    row.published_consensus = consensus + "K";
    row.published_previous = previous + "K";
    row.time_zone = "America/New_York";
    if (!actual.empty()) {
        // Compares text and not numbers, which gives the right order only for values with the same
        // number of digits, such as "230" and "200". Keep to three digits when adding releases.
        row.outcome = actual > consensus ? Outcome::better : Outcome::worse;
    }
    return row;
}

EventRow ecb_rate() {
    // A row that `fill_archive` gives no releases for, so its pane has nothing to list.
    EventRow row;
    row.date = "2026-03-12";
    row._date = parse_date_with_format(row.date, "%Y-%m-%d");
    row.time = "14:15:00";
    row.event = "ECB Rate";
    row.country = "Euro Zone";
    row.currency = "EUR";
    row.consensus = "2";
    return row;
}

// A row of the calendar site's sample calendar, as the table shows it.
EventRow site_payrolls() {
    // Only what identifies the release; the values come from the pages that a fill fetches.
    EventRow row;
    row.date = "2026-03-06";
    row._date = parse_date_with_format(row.date, "%Y-%m-%d");
    row.time = "08:30:00";
    row.event = "Non-Farm Employment Change";
    row.currency = "USD";
    return row;
}

// Opens a window on two rows put straight into the table. No fetch takes place, so no archive
// exists until a test writes one.
class WindowHistoryPane : public ::testing::Test {
protected:
    WindowHistoryPane() {
        window::prompts::clear_record();
        // The archive files an indicator under its source as well as its name and currency. No
        // fetch sets the source here, so it must match the one given to `write_fetch`.
        window._fetch_view.source = "FX Street";
        user.show_rows({payrolls("2026-03-06", "230", "200", "150"), ecb_rate()});
    }

    fs::path archive_file() const {
        return under_test.view_folder.path() / history::HISTORY_FILE_NAME;
    }

    // Four releases, one of them to come; February's previous revised by a later fetch.
    void fill_archive() {
        // `open` creates the archive when there is none, unlike the `open_existing` used where a
        // test only looks.
        history::OpenedArchive opened = history::Archive::open(archive_file());
        ASSERT_TRUE(opened.archive);
        opened.archive->write_fetch("FX Street", {payrolls("2026-01-09", "250", "200", "180"),
                                                  payrolls("2026-02-06", "150", "200", "240"),
                                                  payrolls("2026-03-06", "230", "200", "150"),
                                                  payrolls("2026-04-03", "", "210", "230")});
        // The same release again with 250 in place of 240 as its previous value: it is updated,
        // not added, and the pane shows "240K → 250K".
        opened.archive->write_fetch("FX Street", {payrolls("2026-02-06", "150", "200", "250")});
    }

    // Finds the row by its event name, so the tests do not depend on how the table sorts.
    int table_row(const std::string& event) const {
        const auto* model = static_cast<const window::EventTableModel*>(user.table()->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->text(row, window::table_column("Event")).toStdString() == event) {
                return row;
            }
        }
        ADD_FAILURE() << event << " is not in the table";
        // The failure is already recorded; 0 lets the caller carry on, since a function that
        // returns a value cannot use ASSERT.
        return 0;
    }

    // In viewport coordinates, which is why the mouse events below go to the viewport and not to
    // the table.
    QPoint cell_centre(int row) const {
        return user.table()->visualRect(user.table()->model()->index(row, 0)).center();
    }

    // Opens the pane of the row the way the user does: Enter on the selected row.
    window::HistoryPane* open_with_enter(const std::string& event) {
        // The current index decides which row Enter opens, so it has to be set before the key.
        user.table()->setFocus();
        user.table()->setCurrentIndex(user.table()->model()->index(table_row(event), 0));
        QTest::keyClick(user.table(), Qt::Key_Return);
        return loaded(window.history_action->pane);
    }

    // The pane once its releases are read.
    static window::HistoryPane* loaded(window::HistoryPane* pane) {
        EXPECT_TRUE(pane);
        // The releases are read in the background, so the list, chart and labels may be looked at
        // only after this wait. A null pane ends the wait at once, and the caller's own ASSERT
        // then stops the test.
        EXPECT_TRUE(wait_until([pane] { return !pane || !pane->loading(); }));
        return pane;
    }

    // Waits until the pointer in `history_action` has cleared itself, because the pane may be
    // deleted only some time after `close`. With no pane open it returns at once, so it can be
    // called before the first pane too.
    void close_pane() {
        if (window.history_action->pane) {
            window.history_action->pane->close();
        }
        ASSERT_TRUE(wait_until([this] { return window.history_action->pane.isNull(); }));
    }

    // Members are built in this order: the clock is pinned before the window that reads it exists,
    // and the two references follow the window they point into. They are destroyed in reverse, so
    // the window goes while the time is still fixed.
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
    WindowDriver user{window};
};

TEST_F(WindowHistoryPane, OpensFromEnterADoubleClickAndTheContextMenu) {
    fill_archive();
    window.show();
    // The mouse positions come from the table's layout, which is settled only once the window is
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int row = table_row("Nonfarm Payrolls");
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Enter", [&] { open_with_enter("Nonfarm Payrolls"); }},
        {"double click",
         [&] {
             // As the system delivers one: a click, then the double click.
             QTest::mouseClick(user.table()->viewport(), Qt::LeftButton, {}, cell_centre(row));
             // The first click of a double click must only select the row.
             EXPECT_FALSE(window.history_action->pane);
             QTest::mouseDClick(user.table()->viewport(), Qt::LeftButton, {}, cell_centre(row));
         }},
        {"context menu",
         [&] {
             // Built by hand with both the local and the global position, as the system would send
             // it. `sendEvent` returns after delivery, so the menu must exist on the next line.
             QContextMenuEvent event(QContextMenuEvent::Mouse, cell_centre(row),
                                     user.table()->viewport()->mapToGlobal(cell_centre(row)));
             QApplication::sendEvent(user.table()->viewport(), &event);
             // An ASSERT in a lambda leaves only the lambda; the check on the pane in the loop
             // below then stops the test.
             ASSERT_TRUE(window.history_action->row_menu);
             const QList<QAction*> actions = window.history_action->row_menu->actions();
             ASSERT_EQ(actions.size(), 2);
             EXPECT_EQ(actions[0]->text().toStdString(), "History");
             actions[0]->trigger();
         }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Without this the pane left by the previous way would satisfy the checks even if this way
        // opened nothing.
        close_pane();
        open();
        ASSERT_TRUE(loaded(window.history_action->pane));
        EXPECT_TRUE(window.history_action->pane->isVisible());
        EXPECT_EQ(window.history_action->pane->windowTitle().toStdString(),
                  "History: Nonfarm Payrolls (USD, FX Street)");
        ASSERT_TRUE(window.history_action->pane->list);
        EXPECT_EQ(window.history_action->pane->list->rowCount(), 4);
    }
}

TEST_F(WindowHistoryPane, ListsTheReleasesNewestFirstWithChartAndFigures) {
    fill_archive();
    window::HistoryPane* pane = open_with_enter("Nonfarm Payrolls");
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->empty_label, nullptr);

    std::vector<std::vector<std::string>> shown;
    // Reads the list as text from the top down, so the comparison covers the order of the rows as
    // well as their contents.
    for (int row = 0; row < pane->list->rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < pane->list->columnCount(); ++column) {
            cells.push_back(pane->list->item(row, column)->text().toStdString());
        }
        shown.push_back(cells);
    }
    // The last column is blank throughout: three releases with an actual value are too few to
    // measure a surprise against.
    EXPECT_EQ(shown,
              (std::vector<std::vector<std::string>>{
                  {"Fri 2026-04-03", "08:30", "", "210K", "230K", "", ""},
                  {"Fri 2026-03-06", "08:30", "230K", "200K", "150K", "better", ""},
                  {"Fri 2026-02-06", "08:30", "150K", "200K", "240K \u2192 250K", "worse", ""},
                  {"Fri 2026-01-09", "08:30", "250K", "200K", "180K", "better", ""},
              }));

    // Surprises +50K, -50K, +30K: mean +10K, deviations 40K, -60K and 20K (43.2K), in the
    // values' own unit and precision.
    EXPECT_EQ(pane->figures_label->text().toStdString(),
              "Beat the consensus 2, missed 1, matched 0 of 3 releases.\n"
              "Actual minus consensus: mean +10K, standard deviation 43K.\n"
              "Last release: Fri 2026-03-06 08:30 America/New_York, actual 230K.\n"
              "Next scheduled: Fri 2026-04-03 08:30 America/New_York.");

    ASSERT_TRUE(pane->chart_view);
    const QList<QAbstractSeries*> series = pane->chart_view->chart()->series();
    // One line for the actual values and one for the consensus.
    ASSERT_EQ(series.size(), 2);
    std::vector<std::pair<std::string, std::vector<double>>> lines;
    std::vector<qint64> times;
    for (QAbstractSeries* one : series) {
        auto* line = qobject_cast<QLineSeries*>(one);
        ASSERT_TRUE(line);
        std::vector<double> values;
        for (const QPointF& point : line->points()) {
            values.push_back(point.y());
            // Times are taken from the consensus line because it has a point for all four
            // releases, while the actual line stops before April.
            if (line->name() == "Consensus") {
                times.push_back(static_cast<qint64>(point.x()));
            }
        }
        lines.emplace_back(line->name().toStdString(), values);
    }
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::vector<double>>>{
                         {"Actual", {250, 150, 230}}, {"Consensus", {200, 200, 200, 210}}}));
    // The axis is in thousands, labelled so.
    const QList<QAbstractAxis*> value_axes = pane->chart_view->chart()->axes(Qt::Vertical);
    ASSERT_EQ(value_axes.size(), 1);
    auto* value_axis = qobject_cast<QValueAxis*>(value_axes.front());
    ASSERT_TRUE(value_axis);
    EXPECT_EQ(value_axis->labelFormat().toStdString(), "%.0fK");
    // Oldest first, at each release's instant: 08:30 in New York.
    ASSERT_EQ(times.size(), 4u);
    // New York is at UTC-5 in January and UTC-4 in April, so the same 08:30 is 13:30 and then
    // 12:30 in UTC.
    EXPECT_EQ(
        QDateTime::fromMSecsSinceEpoch(times.front(), Qt::UTC).toString(Qt::ISODate).toStdString(),
        "2026-01-09T13:30:00Z");
    EXPECT_EQ(
        QDateTime::fromMSecsSinceEpoch(times.back(), Qt::UTC).toString(Qt::ISODate).toStdString(),
        "2026-04-03T12:30:00Z");
}

TEST_F(WindowHistoryPane, EachReleaseShowsItsSurpriseAgainstTheOthers) {
    // Monthly releases against a consensus of 200K: 210K and 190K in turn, then 230K, then one
    // to come. Each is measured against the indicator's other releases: the 230K against eight
    // misses of 10K (+3.0σ), a 210K and a 190K against seven of 10K and the 30K.
    const std::vector<std::string> dates = {"2025-07-04", "2025-08-01", "2025-09-05",
                                            "2025-10-03", "2025-11-07", "2025-12-05",
                                            "2026-01-09", "2026-02-06", "2026-03-06"};
    // The releases run from `first` to the end of `dates`, with the one to come added, so nine
    // dates give ten rows and eight give nine.
    struct Case {
        const char* name;
        std::size_t first;                  // the first of `dates` archived
        std::vector<std::string> surprises; // newest first
    };
    // The surprise is divided by the standard deviation of the others' surprises, and their mean
    // is not taken off. For a 210K the others are three of +10, four of -10 and +30: mean 2.5,
    // deviation 13.9, so 10 / 13.9 = +0.7. For a 190K they are four of +10, three of -10 and +30:
    // mean 5, deviation 13.2, so -10 / 13.2 = -0.8. The top row is blank because it has no actual
    // value.
    for (const Case& c : {
             Case{"nine releases: eight others each",
                  0,
                  {"", "+3.0\u03c3", "-0.8\u03c3", "+0.7\u03c3", "-0.8\u03c3", "+0.7\u03c3",
                   "-0.8\u03c3", "+0.7\u03c3", "-0.8\u03c3", "+0.7\u03c3"}},
             Case{"eight releases: seven others each, too few", 1, std::vector<std::string>(9, "")},
         }) {
        SCOPED_TRACE(c.name);
        // Each case needs a new archive. SQLite may keep a write-ahead log and its index beside
        // the database, and these must go with it; the empty suffix is the database itself, and
        // removing a missing file is no error.
        for (const char* companion : {"", "-wal", "-shm"}) {
            fs::remove(archive_file().string() + companion);
        }
        std::vector<EventRow> releases;
        for (std::size_t at = c.first; at < dates.size(); ++at) {
            // The newest date gets the 230K, and the rest alternate by their place in `dates`.
            const bool last = at + 1 == dates.size();
            releases.push_back(
                payrolls(dates[at], last ? "230" : (at % 2 == 0 ? "210" : "190"), "200", "200"));
        }
        releases.push_back(payrolls("2026-04-03", "", "200", "230"));
        {
            // The braces close this connection before the pane opens the archive.
            history::OpenedArchive opened = history::Archive::open(archive_file());
            ASSERT_TRUE(opened.archive);
            opened.archive->write_fetch("FX Street", releases);
        }
        window::HistoryPane* pane = open_with_enter("Nonfarm Payrolls");
        ASSERT_TRUE(pane && pane->list);
        // Surprise is the last column, so it is found by the column count and its heading is
        // checked.
        const int surprise = pane->list->columnCount() - 1;
        EXPECT_EQ(pane->list->horizontalHeaderItem(surprise)->text().toStdString(), "Surprise");
        std::vector<std::string> shown;
        for (int row = 0; row < pane->list->rowCount(); ++row) {
            shown.push_back(pane->list->item(row, surprise)->text().toStdString());
        }
        EXPECT_EQ(shown, c.surprises);
        close_pane();
    }
}

TEST_F(WindowHistoryPane, AnEventWithNoArchivedReleaseSaysSo) {
    // The order matters: the run without an archive must come first, as filling it creates the
    // file.
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "not in the archive" : "no archive yet");
        if (archive) {
            fill_archive();
        }
        // Closes the pane of the first run, so that the second reads the archive afresh.
        close_pane();
        window::HistoryPane* pane = open_with_enter("ECB Rate");
        ASSERT_TRUE(pane);
        ASSERT_TRUE(pane->empty_label);
        EXPECT_EQ(pane->empty_label->text().toStdString(),
                  "No releases of this event are in the history yet.");
        // With nothing to show, these parts are not built at all, so code that uses them must test
        // for null.
        EXPECT_EQ(pane->chart_view, nullptr);
        EXPECT_EQ(pane->list, nullptr);
        EXPECT_EQ(pane->export_button, nullptr);
    }
    // A missing archive or event is told in the pane itself and not by a message box.
    EXPECT_TRUE(window::prompts::shown_messages().empty());
}

TEST_F(WindowHistoryPane, ExportWritesTheListAsCsv) {
    fill_archive();
    window::HistoryPane* pane = open_with_enter("Nonfarm Payrolls");
    ASSERT_TRUE(pane);
    const fs::path path = under_test.folder.path() / "payrolls.csv";
    // Queued before the click, because the export asks for its file name at once.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    pane->export_button->click();

    EXPECT_TRUE(window::prompts::shown_messages().empty());
    const auto requests = window::prompts::save_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title.toStdString(), "Export release history");
    // The first three bytes are the UTF-8 byte order mark, and lines end in CR LF. The file
    // differs from the list: dates have no weekday, times keep their seconds, and there is no
    // Surprise column.
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBF"
                               "Date,Time,Actual,Consensus,Previous,Outcome\r\n"
                               "2026-04-03,08:30:00,,210K,230K,\r\n"
                               "2026-03-06,08:30:00,230K,200K,150K,better\r\n"
                               "2026-02-06,08:30:00,150K,200K,240K \u2192 250K,worse\r\n"
                               "2026-01-09,08:30:00,250K,200K,180K,better\r\n");
    EXPECT_EQ(pane->status_label->text().toStdString(), "Exported 4 releases to " + path.string());
}

// The ISO dates of the list, without the weekday the list writes before them.
std::vector<std::string> listed_dates(const window::HistoryPane& pane) {
    std::vector<std::string> dates;
    // A pane without a list gives no dates, so the caller's comparison fails instead of a null
    // pointer being used.
    for (int row = 0; pane.list && row < pane.list->rowCount(); ++row) {
        const std::string shown = pane.list->item(row, 0)->text().toStdString();
        // "Fri 2026-04-03" is 14 characters, and the last 10 are the ISO date.
        EXPECT_EQ(shown.size(), 14u) << shown;
        // A shorter text is kept whole, since the subtraction would wrap round below 10.
        dates.push_back(shown.size() > 10 ? shown.substr(shown.size() - 10) : shown);
    }
    return dates;
}

// A weekly indicator of many releases: the pane reads the newest at first, and older ones as
// the user asks, without holding up the window meanwhile.
TEST_F(WindowHistoryPane, ReadsTheNewestReleasesFirstAndOlderOnRequest) {
    // Enough for two full steps of 500 and a last one of 203, so that the button is seen both with
    // and without older releases left.
    constexpr int RELEASES = 1'203;
    std::vector<EventRow> rows;
    for (int n = 0; n < RELEASES; ++n) {
        const year_month_day day{sys_days{year{2003} / 3 / 6} + days{7 * n}};
        // Runs through 200 to 206. All the releases have an actual value and a consensus, so the
        // number compared equals the number listed.
        const int actual = 200 + n % 7;
        rows.push_back(payrolls(iso_text(day), std::to_string(actual), "203", "200"));
    }
    // Written through one call, so a failure shows here and not as a short list later.
    ASSERT_TRUE(history::archive_fetch(archive_file(), "FX Street", rows).written);

    // Not `open_with_enter`, which waits until the releases are read: by then the loading label
    // checked here would have done its work.
    user.table()->setFocus();
    user.table()->setCurrentIndex(user.table()->model()->index(table_row("Nonfarm Payrolls"), 0));
    QTest::keyClick(user.table(), Qt::Key_Return);
    window::HistoryPane* pane = window.history_action->pane;
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->loading_label);
    EXPECT_EQ(pane->loading_label->text().toStdString(), "Loading\u2026");
    EXPECT_EQ(pane->list, nullptr);
    loaded(pane);

    // The expected dates, taken from the end of `rows`, which were made oldest first.
    const auto newest = [&](std::size_t count) {
        std::vector<std::string> dates;
        for (std::size_t i = 0; i < count; ++i) {
            dates.push_back(rows[RELEASES - 1 - i].date);
        }
        return dates;
    };
    struct Step {
        std::size_t shown;
        bool older;
    };
    // Each step lists all the releases shown so far and not only those added: 500, then 1000, then
    // the full 1203.
    for (const Step step : {Step{500, true}, Step{1'000, true}, Step{1'203, false}}) {
        SCOPED_TRACE(step.shown);
        ASSERT_TRUE(pane->list);
        EXPECT_EQ(listed_dates(*pane), newest(step.shown));
        // The figures cover what is listed, which is what the status line tells the user while
        // older releases remain.
        EXPECT_EQ(pane->figures().compared(), step.shown);
        EXPECT_EQ(pane->chart_view->chart()->series().size(), 2);
        // The button exists only while there is something older to read.
        EXPECT_EQ(pane->older_button != nullptr, step.older);
        if (!step.older) {
            EXPECT_EQ(pane->status_label->text().toStdString(), "");
            break;
        }
        EXPECT_EQ(pane->status_label->text().toStdString(),
                  "The newest " + std::to_string(step.shown) +
                      " releases; the figures are theirs.");
        pane->older_button->click();
        // The click only starts the read. Loading must be under way at once, and the next checks
        // have to wait for it to end.
        EXPECT_TRUE(pane->loading());
        loaded(pane);
    }
}

// With "Show times in" a zone and "Clock times" 24h, the pane writes a release's date and time
// as the table writes its row, and names the zone.
TEST_F(WindowHistoryPane, ShowsTimesAsTheTableDoesWithTheZoneNamed) {
    fill_archive();
    // Set before the pane is opened, so the pane is built with these choices.
    window.display->_set_show_times_in(ShowTimesIn{ShowTimesIn::Kind::zone, "Asia/Tokyo"});
    window.display->_set_clock_format(ClockFormat::twenty_four_hour);
    const auto* model = static_cast<const window::EventTableModel*>(user.table()->model());
    const int row = table_row("Nonfarm Payrolls");
    // The table's own text is kept and compared with the pane's, so the two cannot drift apart
    // without the test failing.
    const std::string table_date = model->text(row, window::table_column("Date")).toStdString();
    const std::string table_time = model->text(row, window::table_column("Time")).toStdString();
    // 08:30 in New York on 6 March (before daylight saving) is 22:30 in Tokyo.
    ASSERT_EQ(table_date + " " + table_time, "Fri 2026-03-06 22:30");

    window::HistoryPane* pane = open_with_enter("Nonfarm Payrolls");
    ASSERT_TRUE(pane && pane->list);
    // Newest first: the release to come, then the row's.
    EXPECT_EQ(pane->list->item(1, 0)->text().toStdString(), table_date);
    EXPECT_EQ(pane->list->item(1, 1)->text().toStdString(), table_time);
    // After the change to daylight saving in New York, 08:30 there is 21:30 in Tokyo.
    EXPECT_EQ(pane->list->item(0, 0)->text().toStdString(), "Fri 2026-04-03");
    EXPECT_EQ(pane->list->item(0, 1)->text().toStdString(), "21:30");
    ASSERT_TRUE(pane->zone_label);
    // Only the start is compared, as the label may say more after the zone's name.
    EXPECT_TRUE(pane->zone_label->text().startsWith("Times in Asia/Tokyo"))
        << pane->zone_label->text().toStdString();
    const std::string figures = pane->figures_label->text().toStdString();
    EXPECT_NE(figures.find("Last release: " + table_date + " " + table_time + " Asia/Tokyo,"),
              std::string::npos)
        << figures;
    EXPECT_NE(figures.find("Next scheduled: Fri 2026-04-03 21:30 Asia/Tokyo."), std::string::npos)
        << figures;
}

// A single release is drawn as a point on axes that have a length, in the window's dark look.
TEST_F(WindowHistoryPane, ASingleReleaseDrawsItsPointInTheDarkStyle) {
    {
        // The braces close the archive before the pane reads it.
        history::OpenedArchive opened = history::Archive::open(archive_file());
        ASSERT_TRUE(opened.archive);
        opened.archive->write_fetch("FX Street", {payrolls("2026-03-06", "230", "200", "150")});
    }
    window::HistoryPane* pane = open_with_enter("Nonfarm Payrolls");
    ASSERT_TRUE(pane && pane->chart_view);
    QChart* chart = pane->chart_view->chart();
    for (QAbstractSeries* one : chart->series()) {
        auto* line = qobject_cast<QLineSeries*>(one);
        ASSERT_TRUE(line);
        SCOPED_TRACE(line->name().toStdString());
        ASSERT_EQ(line->count(), 1);
        // A line needs two points to be seen, so a lone release shows only if its point is drawn.
        EXPECT_TRUE(line->pointsVisible());
        const QPointF point = line->at(0);
        auto* time_axis = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).front());
        auto* value_axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
        ASSERT_TRUE(time_axis && value_axis);
        // The point must lie strictly inside both axes: a range taken from one value alone would
        // begin and end on it and have no length.
        EXPECT_LT(time_axis->min().toMSecsSinceEpoch(), static_cast<qint64>(point.x()));
        EXPECT_GT(time_axis->max().toMSecsSinceEpoch(), static_cast<qint64>(point.x()));
        EXPECT_LT(value_axis->min(), point.y());
        EXPECT_GT(value_axis->max(), point.y());
    }
    EXPECT_EQ(chart->theme(), QChart::ChartThemeDark);
    // The theme brings a background of its own, so the chart and the view around it are both
    // checked against the window's colour.
    EXPECT_EQ(chart->backgroundBrush().color(), window::WINDOW_COLOUR);
    EXPECT_EQ(pane->chart_view->backgroundBrush().color(), window::WINDOW_COLOUR);
}

// An archive another program holds locked: the pane opens at once and soon says why it shows
// nothing; the window is not held up.
TEST_F(WindowHistoryPane, ALockedArchiveIsReportedSoon) {
    fill_archive();
    // The loaded rows' surprises are read from the archive in the background: that read is
    // over before the archive is locked.
    ASSERT_TRUE(user.wait_for_surprises());
    // A second connection, opened by the test, plays the other program.
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(archive_file().c_str(), &locker), SQLITE_OK);
    // In write-ahead mode BEGIN EXCLUSIVE alone would still let others read; the exclusive locking
    // mode shuts them out too.
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const auto start = steady_clock::now();
    user.table()->setFocus();
    user.table()->setCurrentIndex(user.table()->model()->index(table_row("Nonfarm Payrolls"), 0));
    QTest::keyClick(user.table(), Qt::Key_Return);
    // Covers only the handling of the key: the press must return without waiting for the lock.
    EXPECT_LT(steady_clock::now() - start, milliseconds{500});
    window::HistoryPane* pane = loaded(window.history_action->pane);
    const auto waited = steady_clock::now() - start;
    // The lock is let go before the ASSERT below, which could otherwise end the test with the
    // archive still locked.
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    ASSERT_TRUE(pane && pane->failure_label);
    const std::string failure = pane->failure_label->text().toStdString();
    EXPECT_TRUE(failure.starts_with("The history could not be read: ")) << failure;
    EXPECT_NE(failure.find("database is locked"), std::string::npos) << failure;
    EXPECT_EQ(pane->list, nullptr);
    // Bounds the whole wait, including the time spent trying again for the lock.
    EXPECT_LT(waited, seconds{2});
    EXPECT_TRUE(window::prompts::shown_messages().empty());
}

// The calendar site answers every page with the sample calendar of the days it asks for.
void serve_sample_calendar(ScrapingService& service) {
    service.answer_with([](const ScrapeRequest& request, httplib::Response& response) {
        const std::string base = SITE_BASE;
        std::optional<sample::DaySpan> days;
        // An address outside the calendar site leaves `days` empty and is answered with 404, as is
        // one whose days cannot be worked out, so a wrongly built request shows up as a failed
        // fetch.
        if (request.page_url.starts_with(base)) {
            days = sample::calendar_site_days(request.page_url.substr(base.size()), TODAY);
        }
        if (!days) {
            response.status = 404;
            return;
        }
        response.set_content(sample::calendar_site_page(*days, TODAY), "text/html");
    });
}

// The base constructor has already run, so the source and rows set here replace its FX Street
// ones. The source must be the calendar site, whose pages the service is set to answer.
class WindowHistoryFill : public WindowHistoryPane {
protected:
    WindowHistoryFill() {
        window._fetch_view.source = "Forex Factory";
        user.show_rows({site_payrolls(), ecb_rate()});
        serve_sample_calendar(under_test.service);
    }

    window::HistoryFillBar& fill_bar(window::HistoryPane* pane) {
        // Returns a reference and so cannot use ASSERT; callers must have checked the pane and its
        // bar first, or a null pointer is followed here.
        EXPECT_TRUE(pane && pane->fill_bar);
        return *pane->fill_bar;
    }
};

TEST_F(WindowHistoryFill, AsksThenFetchesOneMonthPerRequestIntoTheArchiveOnly) {
    window::HistoryPane* pane = open_with_enter("Non-Farm Employment Change");
    ASSERT_TRUE(pane && pane->fill_bar);
    ASSERT_TRUE(pane->empty_label);
    window::HistoryFillBar& fill = fill_bar(pane);
    EXPECT_EQ(fill.months->value(), 12);
    // Three whole months and the current one so far make the four requests named in the question.
    fill.months->setValue(3);

    // A refusal must leave the bar idle and send nothing.
    window::prompts::set_next_question_answer(false);
    fill.fill_button->click();
    EXPECT_FALSE(fill.running());
    EXPECT_EQ(under_test.service.request_count(), 0u);

    // The refused question was recorded too; without clearing it two messages would be counted
    // below.
    window::prompts::clear_record();
    window::prompts::set_next_question_answer(true);
    fill.fill_button->click();
    const auto shown = window::prompts::shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(),
              "This range needs 4 requests to the scraping service. Continue?");
    EXPECT_TRUE(fill.running());
    EXPECT_FALSE(fill.fill_button->isEnabled());
    EXPECT_TRUE(fill.cancel_button->isVisibleTo(pane));
    ASSERT_TRUE(wait_until([&] { return !fill.running(); }));
    // The pane reads the archive again after a fill, so its new contents are checked only once
    // that read is over.
    loaded(pane);

    // December to February, and March up to today, one page each; the table keeps its own
    // rows.
    std::vector<std::string> pages = under_test.service.requested_pages();
    // The order in which the months are asked for is not part of the check.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages,
              (std::vector<std::string>{std::string(SITE_BASE) + "/calendar?month=dec.2025",
                                        std::string(SITE_BASE) + "/calendar?month=feb.2026",
                                        std::string(SITE_BASE) + "/calendar?month=jan.2026",
                                        std::string(SITE_BASE) + "/calendar?month=mar.2026"}));
    // The fill goes to the archive alone: the table keeps its two rows and its source.
    EXPECT_EQ(user.table()->model()->rowCount(), 2);
    EXPECT_EQ(window._fetch_view.source, "Forex Factory");
    const std::string filled = fill.status_label->text().toStdString();
    // The number of events depends on the sample pages, so only the text around it is compared.
    EXPECT_TRUE(filled.starts_with("History filled: ") &&
                filled.ends_with(" events from 2025-12-01 to 2026-03-10 of Forex Factory."))
        << filled;

    // The pane shows what came in: the first Friday of each month, this month's too, newest
    // first.
    EXPECT_EQ(pane->empty_label, nullptr);
    EXPECT_EQ(listed_dates(*pane),
              (std::vector<std::string>{"2026-03-06", "2026-02-06", "2026-01-02", "2025-12-05"}));
    ASSERT_TRUE(pane->chart_view);
    EXPECT_TRUE(pane->export_button);
}

TEST_F(WindowHistoryFill, CancelLeavesTheArchiveAsItWas) {
    window::HistoryPane* pane = open_with_enter("Non-Farm Employment Change");
    ASSERT_TRUE(pane && pane->fill_bar);
    window::HistoryFillBar& fill = fill_bar(pane);
    fill.months->setValue(2);
    // Keeps the answers back, so that the fill is certainly still running when it is cancelled.
    under_test.service.hold();
    window::prompts::set_next_question_answer(true);
    fill.fill_button->click();
    // Two whole months and the current one. Waiting for all three means that no request is still
    // on its way when the count is checked at the end.
    ASSERT_TRUE(wait_until([&] { return under_test.service.request_count() == 3; }));

    fill.cancel_button->click();
    // Cancel takes effect at once: the bar is idle while the service still holds the answers.
    EXPECT_FALSE(fill.running());
    EXPECT_TRUE(fill.fill_button->isEnabled());
    EXPECT_FALSE(fill.progress->isVisibleTo(pane));
    EXPECT_EQ(fill.status_label->text().toStdString(), "Fill cancelled.");
    // The late answers are let out now and given 300 ms to arrive, so that any that were still
    // archived would be seen.
    under_test.service.release();
    QTest::qWait(300);

    history::OpenedArchive opened = history::Archive::open_existing(archive_file());
    // There may be no archive file at all, which is also as it was before the fill.
    if (opened.archive) {
        EXPECT_EQ(opened.archive->release_count(), 0);
    }
    EXPECT_TRUE(pane->empty_label);
    EXPECT_EQ(under_test.service.request_count(), 3u);
}

// A fill whose months cannot go into the archive does not say that the history was filled.
TEST_F(WindowHistoryFill, AFillTheArchiveRefusesSaysWhy) {
    window::HistoryPane* pane = open_with_enter("Non-Farm Employment Change");
    ASSERT_TRUE(pane && pane->fill_bar);
    window::HistoryFillBar& fill = fill_bar(pane);
    fill.months->setValue(1);
    // Made after the pane has opened, so the pane finds merely no archive and it is the fill's
    // write that meets the folder.
    fs::create_directory(archive_file());
    window::prompts::set_next_question_answer(true);
    fill.fill_button->click();
    ASSERT_TRUE(wait_until([&] { return !fill.running(); }));
    const std::string status = fill.status_label->text().toStdString();
    // The message begins with "Fetched" and not "History filled", and ends with the archive's own
    // reason.
    EXPECT_TRUE(status.starts_with("Fetched ") &&
                status.ends_with(" events from 2026-02-01 to 2026-03-10 of Forex Factory. The "
                                 "history archive " +
                                 archive_file().string() +
                                 " is not a regular file; releases are not archived."))
        << status;
}

// A fill is a fetch: while it runs, the table's fetch is refused and its automatic refresh
// waits; while the table fetches, a fill is refused. Each shows in the requests that reach the
// service.
TEST_F(WindowHistoryFill, AFillAndTheTablesFetchesWaitForEachOther) {
    window::HistoryPane* pane = open_with_enter("Non-Farm Employment Change");
    ASSERT_TRUE(pane && pane->fill_bar);
    window::HistoryFillBar& fill = fill_bar(pane);
    // One whole month and the current one: two requests. The counts of 3 and 4 further down build
    // on this.
    fill.months->setValue(1);
    window.scheduler->refresh.set("Every 5 minutes");
    // With the answers held back, the fill is still running through all the checks up to the
    // release.
    under_test.service.hold();
    window::prompts::set_next_question_answer(true);
    fill.fill_button->click();
    // February, and March up to today.
    ASSERT_TRUE(wait_until([&] { return under_test.service.request_count() == 2; }));

    EXPECT_FALSE(window.fetch_button->isEnabled());
    // The button is disabled, so this tries the other way in, and the status line has to give the
    // reason.
    user.press_fetch();
    EXPECT_FALSE(user.fetching());
    EXPECT_EQ(status_text(window), "History is being filled; fetch again when the fill is done.");
    // The refresh falls due during the fill: it waits.
    base::clock::set_fixed_time(local_days{TODAY} + hours{12} + minutes{6});
    window.scheduler->tick();
    EXPECT_FALSE(user.fetching());
    // Gives a request sent by mistake time to reach the service before the count is read.
    QTest::qWait(200);
    EXPECT_EQ(under_test.service.request_count(), 2u);

    under_test.service.release();
    ASSERT_TRUE(wait_until([&] { return !fill.running(); }));
    EXPECT_TRUE(window.fetch_button->isEnabled());
    // Once the fill is in, the refresh that waited goes out.
    window.scheduler->tick();
    // Waits for the fetch to end as well as for its request, since the next part needs an idle
    // window.
    ASSERT_TRUE(
        wait_until([&] { return under_test.service.request_count() == 3 && !user.fetching(); }));

    // The other way round: a fill asked for during the table's fetch sends nothing.
    under_test.service.hold();
    user.press_fetch();
    ASSERT_TRUE(user.fetching());
    ASSERT_TRUE(wait_until([&] { return under_test.service.request_count() == 4; }));
    EXPECT_FALSE(fill.fill_button->isEnabled());
    window::prompts::set_next_question_answer(true);
    // Called directly, because a click on the disabled button would do nothing and would not test
    // the refusal itself.
    fill.start();
    EXPECT_FALSE(fill.running());
    EXPECT_EQ(fill.status_label->text().toStdString(),
              "A fetch is running; fill the history when it is done.");
    QTest::qWait(200);
    EXPECT_EQ(under_test.service.request_count(), 4u);
    under_test.service.release();
    ASSERT_TRUE(user.wait_for_fetch());
    // The button comes back by itself when the table's fetch ends.
    EXPECT_TRUE(fill.fill_button->isEnabled());
}

TEST_F(WindowHistoryFill, WithoutAKeyNothingIsSent) {
    // A second window beside the fixture's, built without a key and with its own service to count
    // requests.
    WindowUnderTest keyless;
    keyless.window->_fetch_view.source = "Forex Factory";
    drive(*keyless.window).show_rows({site_payrolls()});
    drive(*keyless.window)
        .table()
        ->setCurrentIndex(drive(*keyless.window).table()->model()->index(0, 0));
    // The pane opens and offers the fill even without a key; only starting it is refused.
    QTest::keyClick(drive(*keyless.window).table(), Qt::Key_Return);
    ASSERT_TRUE(keyless.window->history_action->pane &&
                keyless.window->history_action->pane->fill_bar);
    window::HistoryFillBar& fill = *keyless.window->history_action->pane->fill_bar;
    // A yes is waiting, so a question that did come up would not be what stops the fill.
    window::prompts::set_next_question_answer(true);
    fill.fill_button->click();
    EXPECT_FALSE(fill.running());
    EXPECT_EQ(fill.status_label->text().toStdString(),
              "An API key is required. Enter it in the Settings tab.");
    EXPECT_EQ(keyless.service.request_count(), 0u);
}

} // namespace
} // namespace tidewell::test
