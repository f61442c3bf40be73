// Rows reach the screen one way, whatever brings them, and only one fetch runs at a time.
#include "app/window/settings/display_choices.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/results_view.hpp"
#include "restartable_window.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <ostream>

namespace tidewell::test {
namespace {

// Everything a user sees of the loaded rows, and what Export writes.
struct ViewSeen {
    // Display text row by row, in the order the table shows its rows.
    std::vector<std::vector<std::string>> cells;
    std::string zone_line;
    std::string time_heading_tooltip;
    std::string count;
    std::vector<std::string> currencies;
    std::string next_release;
    std::vector<std::string> marked;
    std::string exported;

    // Compares all the members, so a field added above joins the restored-against-fetched check by
    // itself.
    friend bool operator==(const ViewSeen&, const ViewSeen&) = default;
    // GoogleTest finds this by argument-dependent lookup when a comparison fails. Cells,
    // currencies and marked rows are printed as sizes only, so two views that differ just in a
    // cell's text print alike.
    friend void PrintTo(const ViewSeen& view, std::ostream* out) {
        *out << "{" << view.cells.size() << " rows, zone line '" << view.zone_line << "', count '"
             << view.count << "', " << view.currencies.size() << " currencies, next '"
             << view.next_release << "', " << view.marked.size() << " marked, export '"
             << view.exported << "'}";
    }
};

// Reads the view from the widgets themselves and then drives a real export to `export_path`. It is
// not a passive read: it clears the record of prompts and queues a save answer, so look at earlier
// messages before calling it.
ViewSeen seen(Restartable& app, const std::filesystem::path& export_path) {
    TidewellApp& window = *app.window;
    ViewSeen view;
    const auto* model = drive(window).table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        auto& cells = view.cells.emplace_back();
        for (int column = 0; column < model->columnCount(); ++column) {
            cells.push_back(model->index(row, column).data().toString().toStdString());
        }
    }
    view.zone_line = window.display->time_zone_label->text().toStdString();
    // The tooltip is read through the header's tooltip role, as the view itself would ask for it.
    view.time_heading_tooltip =
        model->headerData(window::table_column("Time"), Qt::Horizontal, Qt::ToolTipRole)
            .toString()
            .toStdString();
    view.count = drive(window).count();
    view.currencies = window.results_view->filter_panel->listed_currencies();
    view.next_release = window.scheduler->next_release_label->text().toStdString();
    view.marked = app.marked();
    // Both must come before the click: a message left from earlier would look like a refused
    // export, and the export takes its file name from the queued answer.
    window::prompts::clear_record();
    window::prompts::set_next_save_answer(QString::fromStdString(export_path.string()));
    window.export_button->click();
    EXPECT_TRUE(window::prompts::shown_messages().empty()) << "export refused";
    view.exported = read_text(export_path);
    return view;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class FetchedView : public RememberedView {};

TEST_F(FetchedView, TheViewRestoredAtStartIsTheViewTheFetchShowed) {
    app.service.set_widget_page(widget_rows());
    TidewellApp& first = app.open();
    first.display->_set_show_times_in(ShowTimesIn{ShowTimesIn::Kind::utc, {}});
    app.fetch_and_wait();
    const ViewSeen fetched = seen(app, app.folder.path() / "fetched.csv");
    // The widget's New York times, shown in UTC.
    ASSERT_EQ(fetched.cells.size(), 2u);
    // 14:30 in New York on daylight time (UTC-4) is 18:30 UTC.
    EXPECT_EQ(fetched.cells[0][1], "18:30");
    EXPECT_EQ(fetched.zone_line, "Times in UTC (UTC+00:00)");
    EXPECT_EQ(fetched.currencies,
              (std::vector<std::string>{"AUD", "CAD", "CHF", "EUR", "GBP", "JPY", "NZD", "USD"}));
    // The clock stands at 10:42 and the release is at 18:30, which leaves 7 h 48 min.
    EXPECT_EQ(fetched.next_release, "Next: USD Nonfarm Payrolls in 7 h 48 min");
    first.close();

    TidewellApp& second = app.open();
    // `rfind` with position 0 matches only at the start, so this is a prefix test; the status may
    // go on after the time.
    EXPECT_EQ(status_text(second).rfind("Showing events fetched at 10:42", 0), 0u)
        << status_text(second);
    // A second file name, so that the first export cannot be read back and pass for the restored
    // window's.
    EXPECT_EQ(seen(app, app.folder.path() / "restored.csv"), fetched);
    // The service outlives both windows, so the one page counted here is the first window's fetch.
    EXPECT_EQ(app.service.requested_pages().size(), 1u) << "restored without a request";
}

TEST_F(FetchedView, ARefreshDueWhileTheRangeQuestionIsOpenWaits) {
    // A calendar without rows is enough, because this test counts requests and not events.
    app.service.set_site_page(
        "<html><body><section class=\"sidebar\"></section><section class=\"content "
        "calendar\"><table class=\"calendar__table\"></table></section></body></html>");
    TidewellApp& window = app.open();
    drive(window).pick_source("Forex Factory");
    ASSERT_TRUE(drive(window).wait_for_fetch());
    drive(window).pick_time_frame("Specific dates");
    // March 2025 to March 2026 with both ends counted, which at a page a month gives the 13
    // requests expected below.
    drive(window).set_dates("2025-03-31", "2026-03-01"); // 13 months: the user is asked first
    pick(window.scheduler->refresh_menu, "Every 5 minutes");
    // Picking the source has already fetched, so the range's requests are counted from here.
    const std::size_t before = app.service.requested_pages().size();

    window::prompts::clear_record();
    window::prompts::set_next_question_answer(true);
    // Starts as true so that the test fails if the callback is not run at all.
    bool started_while_asking = true;
    // Runs while the question is still unanswered and tries the two other ways to start a fetch: a
    // refresh that has fallen due and a second press.
    window::prompts::set_while_next_question_open([&] {
        pin(at(11, 0)); // the refresh is due
        window.scheduler->tick();
        drive(window).press_fetch(); // F5 pressed again under the question
        started_while_asking = drive(window).fetching();
    });
    window.fetch_button->click();
    EXPECT_FALSE(started_while_asking);
    ASSERT_TRUE(drive(window).wait_for_fetch());
    // A refresh or second fetch that slipped in would raise this count, and a second question
    // would raise the next one.
    EXPECT_EQ(app.service.requested_pages().size() - before, 13u);
    EXPECT_EQ(window::prompts::shown_messages().size(), 1u);
}

TEST_F(FetchedView, CancellingAFetchKeepsThePlannedRefresh) {
    app.service.set_widget_page(widget_rows());
    TidewellApp& window = app.open();
    pick(window.scheduler->refresh_menu, "Every 5 minutes");
    // Five minutes after the pinned 10:42.
    ASSERT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:47");
    // Keeps the answer back, so that the fetch is still running when it is cancelled.
    app.service.hold();
    drive(window).press_fetch();
    ASSERT_TRUE(drive(window).fetching());
    window.fetch_controls->cancel();
    app.service.release();
    EXPECT_TRUE(window.scheduler->next_refresh_label->isVisibleTo(&window));
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:47");
    // The clock now reaches the planned time. The cancelled fetch left no rows, so the loaded
    // status comes from the refresh.
    pin(at(10, 47));
    app.tick_until_fetched();
    EXPECT_EQ(status_text(window), "Loaded 2 events from FX Street.");
}

TEST_F(FetchedView, TheNextReleaseIsTheNextVisibleRow) {
    // At 9:30 the 10:00 release is 30 minutes away and the 11:00 one an hour and a half.
    pin(at(9, 30));
    EventRow gdp = zoned("11:00", "GDP");
    gdp.currency = "EUR";
    TidewellApp& window = app.open_on_cache({zoned("10:00", "CPI"), gdp}, utc(9, 0));
    ASSERT_EQ(window.scheduler->next_release_label->text().toStdString(),
              "Next: USD CPI in 30 min");

    // Unticks USD, which hides CPI; the label and the marked row must both move on to GDP.
    ASSERT_TRUE(window.results_view->filter_panel->click_currency("USD"));
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(),
              "Next: EUR GDP in 1 h 30 min");
    EXPECT_EQ(app.marked(), (std::vector<std::string>{"GDP"}));
    // With no row visible there is no next release, so the label is emptied and no row stays
    // marked.
    drive(window).type_search("no such event");
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "");
    EXPECT_TRUE(app.marked().empty());
}

TEST_F(FetchedView, ATypedDateIsSavedOnceTheTypingPauses) {
    TidewellApp& window = app.open();
    drive(window).pick_time_frame("Specific dates");
    // Taken after the time frame is picked, so that only the typing can make a difference.
    const std::string before = read_text(app.preferences_path);
    QTest::keyClicks(window.start_entry, "2026-03-02");
    EXPECT_EQ(read_text(app.preferences_path), before) << "rewritten at a keystroke";
    EXPECT_TRUE(wait_until(
        [&] { return read_text(app.preferences_path).find("2026-03-02") != std::string::npos; },
        seconds(3)));

    // A date typed just before the window goes is kept too.
    QTest::keyClicks(window.end_entry, "2026-03-09");
    // Destroys the window without waiting for the pause, so the pending save has to be written on
    // the way out.
    app.window.reset();
    EXPECT_NE(read_text(app.preferences_path).find("2026-03-09"), std::string::npos);
}

TEST(CurrencyFilter, AllTicksCurrenciesTheLoadedRowsDoNotList) {
    // A widget cannot be built before the application object exists, and this test has no fixture
    // to create it.
    qt_application();
    window::FilterPanel panel;
    // Both currencies start switched off but only USD is listed, so the click has to clear JPY
    // while it has no box to tick.
    panel.restore({}, {"JPY", "USD"});
    panel.show_currencies({"USD"});
    panel.all_currencies_button->click();
    EXPECT_TRUE(panel.currencies_off().empty());
    panel.show_currencies({"JPY", "USD"});
    EXPECT_EQ(panel.currency_ticked("JPY"), true);
    EXPECT_EQ(panel.currency_ticked("USD"), true);
}

} // namespace
} // namespace tidewell::test
