// "Both" in the window: the calendar site's and the widget's rows for the same days as one
// row per event, with the calendars that list each and the cells they disagree on.
#include "app/core/history/history_archive.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/history/history_action.hpp"
#include "app/window/history/history_pane.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/disagreement_mark.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "support/site_markup.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// A calendar-site page in New York time, the zone the widget writes in by default.
std::string site_page(const std::vector<SiteEvent>& events) {
    return site_markup(events, site_zone_script("America/New_York"));
}

class WindowBoth : public ::testing::Test {
protected:
    WindowBoth() { set_pages(); }

    // Each page has two events. Nonfarm Payrolls is on both at the same moment, 8:30am and 08:30
    // in New York, and differs only in its actual value, 256K against 250K. The other two are
    // listed by one calendar each. So "Both" gives three rows from four, and the counts, marks and
    // histories expected below all follow from these pages.
    void set_pages() {
        under_test.service.set_site_page(
            site_page({{"Tue Mar 10", "8:30am", "USD", "Nonfarm Payrolls", "256K", "250K", "143K"},
                       {"", "10:00am", "EUR", "Site Only", "", "", ""}}));
        under_test.service.set_widget_page(widget_page({
            {"Tuesday, Mar 10", "08:30", "United States", "USD", "Nonfarm Payrolls", "250K", "250K",
             "143K"},
            {"", "11:00", "Japan", "JPY", "Widget Only", "", "", ""},
        }));
    }

    // Returns once the fetch has ended, so a test can read the table and status line straight
    // away.
    void fetch(const std::string& source) {
        drive(window).preset_source(source);
        under_test.fetch_and_wait();
    }

    bool sources_hidden() const {
        return drive(window).table()->isColumnHidden(
            window::column_index(window::TableColumn::sources));
    }

    // The row is counted as the table shows it at the moment, so sorting or filtering changes
    // which event a number means.
    QModelIndex cell(int row, window::TableColumn column) const {
        return drive(window).table()->model()->index(row, window::column_index(column));
    }

    // Declared before the window so that the date is already fixed when the window is built, and
    // stays fixed until it is destroyed. Members are built in the order written, and `window`
    // likewise needs `under_test` before it.
    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowBoth, OneRowPerEventWithTheSourcesColumnOnlyForBoth) {
    EXPECT_TRUE(sources_hidden());
    ASSERT_GE(window.source_menu->findText("Both"), 0);
    EXPECT_EQ(window.source_menu->findText("Both"), window.source_menu->count() - 1);

    fetch("Both");
    // Four rows came in, and the two for Nonfarm Payrolls count as one event.
    EXPECT_EQ(status_text(window), "Loaded 3 events from Forex Factory and FX Street.");
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#d9d9d9");
    EXPECT_FALSE(sources_hidden());
    EXPECT_EQ(under_test.column("Event"),
              (std::vector<std::string>{"Nonfarm Payrolls", "Site Only", "Widget Only"}));
    EXPECT_EQ(under_test.column("Sources"),
              (std::vector<std::string>{"Forex Factory, FX Street", "Forex Factory", "FX Street"}));

    // Both single sources are fetched after "Both", so the column has to hide again and not merely
    // start out hidden.
    for (const std::string source : {"FX Street", "Forex Factory"}) {
        fetch(source);
        EXPECT_TRUE(sources_hidden()) << source;
    }
}

TEST_F(WindowBoth, CellsTheCalendarsDisagreeOnAreMarkedWithBothValues) {
    fetch("Both");
    struct Case {
        window::TableColumn column;
        std::string text;
        bool marked;
    };
    // The site gives 256K, 250K and 143K for actual, consensus and previous, and the widget 250K,
    // 250K and 143K. Only the actual differs, and the cell itself shows the Forex Factory value.
    const std::vector<Case> cases = {
        {window::TableColumn::actual, "256K", true},
        {window::TableColumn::consensus, "250K", false},
        {window::TableColumn::previous, "143K", false},
    };
    for (const auto& c : cases) {
        const QModelIndex index = cell(0, c.column);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(index.data().toString().toStdString(), c.text);
        EXPECT_EQ(index.data(Qt::DecorationRole).isValid(), c.marked);
        if (c.marked) {
            EXPECT_EQ(index.data(Qt::DecorationRole).value<QColor>(), window::DISAGREEMENT_COLOUR);
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(),
                      "Forex Factory: 256K\nFX Street: 250K");
        } else {
            // An unmarked cell may still have a tooltip of some other kind; it just must not name
            // a calendar.
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString().find("FX Street"),
                      std::string::npos);
        }
    }
    // Rows of one calendar are never marked.
    for (int row : {1, 2}) {
        EXPECT_FALSE(cell(row, window::TableColumn::actual).data(Qt::DecorationRole).isValid());
    }
}

TEST_F(WindowBoth, OneFailedCalendarIsNamedInTheWarningColour) {
    struct Case {
        std::string failing_base;
        std::string status;
        std::string colour;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {SITE_BASE,
         "Loaded 2 events from FX Street. Forex Factory failed: Error fetching HTML content: 500",
         "#ffbb66", 2},
        {WIDGET_BASE,
         "Loaded 2 events from Forex Factory. FX Street failed: Error fetching HTML content: 500",
         "#ffbb66", 2},
    };
    // Each case fails one calendar, so the two rows left are the other one's, with nothing to
    // merge.
    for (const auto& c : cases) {
        under_test.service.answer(c.failing_base, {.status = 500, .body = "down"});
        fetch("Both");
        EXPECT_EQ(status_text(window), c.status);
        EXPECT_EQ(colour_name(text_colour(window.status_label)), c.colour);
        EXPECT_EQ(drive(window).rows()->size(), c.rows);
        // The failure must be cleared before the next case, or both calendars would be down and
        // the whole fetch would fail. The pages are then set anew for the calendar that has to
        // answer.
        under_test.service.reset_answers();
        set_pages();
    }
}

TEST_F(WindowBoth, BothCalendarsFailingFailsTheFetch) {
    // No base address is given here, so the failure applies to both calendars, unlike in the test
    // above.
    under_test.service.answer({.status = 500, .body = "down"});
    fetch("Both");
    EXPECT_EQ(status_text(window), "Fetch failed: Forex Factory: Error fetching HTML content: "
                                   "500; FX Street: Error fetching HTML content: 500");
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ff7777");
    EXPECT_TRUE(drive(window).rows()->empty());
}

TEST_F(WindowBoth, SortSearchFilterAndShownZoneWorkOnMergedRows) {
    fetch("Both");
    drive(window).click_heading("Event");
    drive(window).click_heading("Event"); // descending
    EXPECT_EQ(under_test.column("Event"),
              (std::vector<std::string>{"Widget Only", "Site Only", "Nonfarm Payrolls"}));

    // Lower-case "only" finds "Widget Only" and "Site Only", and the descending order holds while
    // the search narrows the rows.
    window.search_entry->setText("only");
    EXPECT_EQ(under_test.column("Event"), (std::vector<std::string>{"Widget Only", "Site Only"}));
    // Cleared first, since the search already hides the USD row and the currency filter would then
    // have nothing to show for itself.
    window.search_entry->setText("");

    // The click switches a currency off and the second click below switches it back on. JPY comes
    // before EUR because the rows are still sorted by event name, descending.
    ASSERT_TRUE(window.results_view->filter_panel->click_currency("USD"));
    EXPECT_EQ(under_test.column("Currency"), (std::vector<std::string>{"JPY", "EUR"}));
    ASSERT_TRUE(window.results_view->filter_panel->click_currency("USD"));

    // Back to order by date, so the times below read from earliest to latest.
    drive(window).click_heading("Date");
    window.display->_set_show_times_in(ShowTimesIn{ShowTimesIn::Kind::utc, {}});
    // New York keeps daylight time from the 8th of March 2026: four hours behind UTC.
    EXPECT_EQ(under_test.column("Time"), (std::vector<std::string>{"12:30pm", "2:00pm", "15:00"}));
    EXPECT_EQ(under_test.column("Sources"),
              (std::vector<std::string>{"Forex Factory, FX Street", "Forex Factory", "FX Street"}));
}

TEST_F(WindowBoth, ExportKeepsItsEightColumns) {
    fetch("Both");
    const auto path = under_test.folder.path() / "both.csv";
    // Must be set before the click, because the export asks for its path while the click is being
    // handled.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.export_button->click();
    const std::string text = read_file(path);
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"
                                 "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n"))
        << text;
    // The Sources column is on screen after this fetch, but its content stays out of the file.
    EXPECT_EQ(text.find("Forex Factory"), std::string::npos) << text;
    // Consensus, previous and actual of the merged row, written without their K; the actual is the
    // site's 256, not the widget's 250.
    EXPECT_NE(text.find(",250,143,256\r\n"), std::string::npos) << text;
    // One heading line and three merged rows, each ending in a line break.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(WindowBoth, EachCalendarsRowsAreArchivedUnderItsOwnNameAndRowsOpenTheirOwnHistory) {
    fetch("Both");
    history::OpenedArchive opened =
        history::Archive::open_existing(under_test.view_folder.path() / history::HISTORY_FILE_NAME);
    ASSERT_TRUE(opened.archive);
    // Two rows from each calendar: the archive keeps them as they came, not as the three merged
    // ones.
    EXPECT_EQ(opened.archive->release_count(), 4);
    struct Case {
        std::string name;
        std::string currency;
        std::string source;
        std::size_t indicators;
    };
    // An indicator is found only under a calendar that listed it. Nonfarm Payrolls is therefore
    // there twice, once for each name, and nothing is filed under "Both".
    const std::vector<Case> cases = {
        {"Nonfarm Payrolls", "USD", "Forex Factory", 1},
        {"Nonfarm Payrolls", "USD", "FX Street", 1},
        {"Site Only", "EUR", "Forex Factory", 1},
        {"Site Only", "EUR", "FX Street", 0},
        {"Widget Only", "JPY", "FX Street", 1},
        {"Widget Only", "JPY", "Forex Factory", 0},
        {"Nonfarm Payrolls", "USD", "Both", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opened.archive->find_indicators({c.name, c.currency, c.source}).size(),
                  c.indicators)
            << c.name << " in " << c.source;
    }
    // Closes the test's own connection before the panes read the same file.
    opened.archive.reset();

    // In the table's row order. The merged first row opens the history of Forex Factory, although
    // FX Street lists the event too.
    const std::vector<std::string> titles = {"History: Nonfarm Payrolls (USD, Forex Factory)",
                                             "History: Site Only (EUR, Forex Factory)",
                                             "History: Widget Only (JPY, FX Street)"};
    for (int row = 0; row < static_cast<int>(titles.size()); ++row) {
        window.history_action->show(row);
        ASSERT_TRUE(window.history_action->pane);
        EXPECT_EQ(window.history_action->pane->windowTitle().toStdString(),
                  titles[static_cast<std::size_t>(row)]);
        // The pane reads the archive on a worker; its list comes with the answer.
        ASSERT_TRUE(wait_until([&] { return !window.history_action->pane->loading(); }));
        ASSERT_TRUE(window.history_action->pane->list);
        // One release even for the merged row, whose event was archived under two names: a pane
        // lists its own calendar's releases alone.
        EXPECT_EQ(window.history_action->pane->list->rowCount(), 1)
            << titles[static_cast<std::size_t>(row)];
    }
    window.history_action->pane->close();
}

} // namespace
} // namespace tidewell::test
