// The zone line under the table and the "Show times in" choice of the Settings page.
#include "app/window/settings/display_choices.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// The page gives only "Tue Mar 10" without a year, and 10 March 2026 is a Tuesday. The day also
// lies between the start of summer time in New York and in London, which the offsets expected
// below depend on.
const std::chrono::year_month_day TODAY{std::chrono::year{2026}, std::chrono::month{3},
                                        std::chrono::day{10}};

// A calendar-site page of Tuesday 10 March; `head` goes into the page's head.
std::string site_page(const std::string& head) {
    // Builds one table row. An empty `date_cell` leaves the date out, and the row then belongs to
    // the date of the row above it.
    const auto row = [](const std::string& date_cell, const std::string& time,
                        const std::string& name) {
        return "<tr class=\"calendar__row\">" + date_cell +
               "<td class=\"calendar__cell calendar__time\"><span>" + time +
               "</span></td><td class=\"calendar__cell calendar__currency\"><span>AUD</span></td>"
               "<td class=\"calendar__cell calendar__event event\"><span "
               "class=\"calendar__event-title\">" +
               name + "</span></td></tr>\n";
    };
    // Only the first row carries the date cell; the two timed releases take their date from it.
    return "<html><head>" + head +
           "</head><body><section class=\"sidebar\"></section><section class=\"content "
           "calendar\"><table class=\"calendar__table\"><tbody>\n" +
           row("<td class=\"calendar__cell calendar__date\"><span class=\"date\">Tue "
               "<span>Mar 10</span></span></td>",
               "All Day", "Bank Holiday") +
           row("", "7:00am", "Early Release") + row("", "9:30pm", "Late Release") +
           "</tbody></table></section></body></html>";
}

// The script in which a page states its time zone. Passing it as the head gives a page with a
// known zone; an empty head gives one without.
const std::string perth_script =
    "<script>window.FF = {\n  timezone: '8'.replace('+', ''),\n  timezone_name: "
    "'Australia/Perth',\n};</script>";

// Chooses a menu entry the way a user does: the menu shows it and reports the activation.
void pick(QComboBox* menu, const QString& entry) {
    // findText gives -1 when no entry matches, so the full label is needed, including the offset
    // of a listed zone.
    const int index = menu->findText(entry);
    // Ends only this helper, not the calling test, so the test goes on with the old choice after
    // the failure is recorded.
    ASSERT_GE(index, 0) << entry.toStdString();
    menu->setCurrentIndex(index);
    // Qt sends `activated` only for a choice made by the user; changing the index in code does not
    // send it.
    emit menu->activated(index);
}

// Types into the menu's entry and confirms with Enter.
void type(QComboBox* menu, const QString& text) {
    menu->lineEdit()->setText(text);
    // Setting the text does not count as finished editing, so the signal that Enter would cause is
    // sent by hand.
    emit menu->lineEdit()->editingFinished();
}

// Section 1 is the "Time" heading, whose tooltip repeats the zone line.
std::string time_tooltip(TidewellApp& window) {
    return drive(window)
        .table()
        ->model()
        ->headerData(1, Qt::Horizontal, Qt::ToolTipRole)
        .toString()
        .toStdString();
}

class WindowTimeZone : public ::testing::Test {
protected:
    // Loads a page with the given head through the calendar site. The page is handed to the
    // service and the source is chosen before the fetch; on a wrong row count the status text
    // explains what the window reported.
    void fetch_site(const std::string& head) {
        under_test.service.set_site_page(site_page(head));
        drive(window).preset_source("Forex Factory");
        under_test.fetch_and_wait();
        ASSERT_EQ(drive(window).rows()->size(), 3u) << status_text(window);
    }

    // Comes before the window so that the clock is already fixed when the window is built.
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

using Rows = std::vector<std::vector<std::string>>;

// Reads the texts as the table shows them, not the fetched rows, so converted dates and times and
// the current order are visible. Columns 0 and 1 are date and time.
Rows dates_times_events(const WindowUnderTest& under_test) {
    Rows rows;
    for (const auto& row : under_test.table()) {
        rows.push_back(
            {row[0], row[1], row[static_cast<std::size_t>(window::table_column("Event"))]});
    }
    return rows;
}

TEST_F(WindowTimeZone, SwitchingTheChoiceRerendersTheLoadedRowsAndTheZoneLine) {
    EXPECT_EQ(window.display->show_times_in_menu->currentText().toStdString(), "As published");
    fetch_site(perth_script);
    const std::string perth = "Times in Australia/Perth (UTC+08:00)";
    // "As published" still names the zone when the page states one.
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(), perth);
    EXPECT_EQ(time_tooltip(window), perth);
    EXPECT_EQ(dates_times_events(under_test), (Rows{{"Tue 2026-03-10", "All Day", "Bank Holiday"},
                                                    {"Tue 2026-03-10", "7:00am", "Early Release"},
                                                    {"Tue 2026-03-10", "9:30pm", "Late Release"}}));
    // Noted before the first switch, to tell later whether a new choice sent a request.
    const auto requests = under_test.service.requested_pages().size();

    // Perth is eight hours ahead of UTC: 7:00am on 10 March becomes 11:00pm on 9 March, and 9:30pm
    // becomes 1:30pm on the same day. An "All Day" entry has no time to convert and keeps its
    // date.
    pick(window.display->show_times_in_menu, "UTC");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(), "Times in UTC (UTC+00:00)");
    EXPECT_EQ(time_tooltip(window), "Times in UTC (UTC+00:00)");
    // Sorted by date as shown: the early release moved to the day before.
    EXPECT_EQ(dates_times_events(under_test), (Rows{{"Mon 2026-03-09", "11:00pm", "Early Release"},
                                                    {"Tue 2026-03-10", "All Day", "Bank Holiday"},
                                                    {"Tue 2026-03-10", "1:30pm", "Late Release"}}));
    EXPECT_EQ(drive(window).count(), "Showing 3 of 3 events");
    EXPECT_EQ(under_test.service.requested_pages().size(), requests) << "no new fetch";
    EXPECT_EQ(drive(window).rows()->at(1).time, "7:00am") << "the fetched rows stay as published";

    // Search and export read the shown texts.
    window.search_entry->setText("2026-03-09");
    // The row was published under 10 March, so the search finds it only by its converted date.
    EXPECT_EQ(dates_times_events(under_test),
              (Rows{{"Mon 2026-03-09", "11:00pm", "Early Release"}}));
    const auto path = under_test.folder.path() / "shown.csv";
    // The answer to the save dialog has to be set before the click, which asks for it.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.export_button->click();
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. It holds only
    // the row left by the search, with the converted time, and the date without its weekday.
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBF"
                               "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n"
                               "2026-03-09,11:00pm,Early Release,,AUD,,,\r\n");
    // Brings all three rows back for the checks that follow.
    window.search_entry->setText("");

    // A typed zone is accepted with a leading blank and in lower case, and the menu then shows the
    // full label. Tokyo is one hour ahead of Perth, so 7:00am becomes 8:00am.
    type(window.display->show_times_in_menu, " asia/tokyo");
    EXPECT_EQ(window.display->show_times_in_menu->currentText().toStdString(),
              "Asia/Tokyo (UTC+09:00)");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(),
              "Times in Asia/Tokyo (UTC+09:00)");
    EXPECT_EQ(under_test.column("Time"),
              (std::vector<std::string>{"All Day", "8:00am", "10:30pm"}));

    // An unknown zone changes nothing: the menu text goes back to the last valid choice and the
    // rows stay in it.
    type(window.display->show_times_in_menu, "Somewhere/Else");
    EXPECT_EQ(window.display->show_times_in_menu->currentText().toStdString(),
              "Asia/Tokyo (UTC+09:00)");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(),
              "Times in Asia/Tokyo (UTC+09:00)");

    // Going back gives the published texts exactly, because each conversion starts from the
    // fetched rows and not from the texts shown before.
    pick(window.display->show_times_in_menu, "As published");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(), perth);
    EXPECT_EQ(under_test.column("Time"), (std::vector<std::string>{"All Day", "7:00am", "9:30pm"}));
}

TEST_F(WindowTimeZone, APageWithoutAZoneIsShownAsPublishedWhateverTheChoice) {
    // With UTC chosen, "Today" is UTC's day: pinned at noon UTC, the page's day in every zone.
    const base::clock::ScopedFixedTime noon_utc{
        local_moment_of(std::chrono::sys_days{TODAY} + std::chrono::hours{12})};
    // Chosen before the fetch, so the page without a zone arrives while a conversion is asked for.
    pick(window.display->show_times_in_menu, "UTC");
    fetch_site("");
    const std::string unstated = "Times as published; the page does not state its time zone";
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(), unstated);
    EXPECT_EQ(time_tooltip(window), unstated);
    // Without a known zone there is nothing to convert from, so 7:00am stays 7:00am and no row
    // moves to another day.
    EXPECT_EQ(under_test.column("Time"), (std::vector<std::string>{"All Day", "7:00am", "9:30pm"}));
    EXPECT_EQ(under_test.column("Date"),
              (std::vector<std::string>{"Tue 2026-03-10", "Tue 2026-03-10", "Tue 2026-03-10"}));
}

TEST_F(WindowTimeZone, WidgetRowsKeepTheirFormAndTheChoiceOutlivesTheWindow) {
    under_test.service.set_widget_page(
        widget_page({{"Tuesday, Mar 10", "08:30", "United States", "USD", "CPI", "", "", ""}}));
    under_test.fetch_and_wait();
    // New York is on summer time since 8 March; London not before 29 March.
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(),
              "Times in America/New_York (UTC-04:00)");
    // 08:30 in New York at UTC-04:00 is 12:30 in UTC, which is also London's time on this day. The
    // result keeps the 24-hour form of the widget, with no "pm".
    pick(window.display->show_times_in_menu, "Europe/London (UTC+00:00)");
    EXPECT_EQ(under_test.table().at(0).at(1), "12:30");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(),
              "Times in Europe/London (UTC+00:00)");

    // Reads the file directly while the first window is still open, so the choice must have been
    // saved when it was made and not at closing.
    QSettings kept(QString::fromStdString(under_test.preferences_path.string()),
                   QSettings::IniFormat);
    // Only the zone's name is kept. The offset in the label changes with the season, so the label
    // is built anew at each start.
    EXPECT_EQ(kept.value("display/show_times_in").toString().toStdString(), "Europe/London");

    // A second window on the same settings and preferences files stands for a restart of the
    // program.
    TidewellApp restarted("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                          under_test.preferences_path});
    EXPECT_EQ(restarted.display->show_times_in_menu->currentText().toStdString(),
              "Europe/London (UTC+00:00)");
    EXPECT_EQ(restarted.display->_show_times_in.zone, "Europe/London");

    pick(restarted.display->show_times_in_menu, "This computer's time zone");
    TidewellApp again("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                      under_test.preferences_path});
    EXPECT_EQ(again.display->show_times_in_menu->currentText().toStdString(),
              "This computer's time zone");
    // The computer's own zone is kept as a kind of choice and not as the name of the zone it
    // stands for at the moment.
    EXPECT_EQ(again.display->_show_times_in.kind, ShowTimesIn::Kind::machine);
}

// Each zone of the list carries its offset now; the fixed entries carry none.
TEST_F(WindowTimeZone, ZonesAreListedWithTheirOffsetFromUtc) {
    QStringList entries;
    for (int i = 0; i < window.display->show_times_in_menu->count(); ++i) {
        entries << window.display->show_times_in_menu->itemText(i);
    }
    for (const char* entry : {"As published", "This computer's time zone", "UTC",
                              "Asia/Tokyo (UTC+09:00)", "America/New_York (UTC-04:00)",
                              "Australia/Perth (UTC+08:00)", "Europe/London (UTC+00:00)"}) {
        EXPECT_TRUE(entries.contains(entry)) << entry;
    }
    // The bare name is not an entry of its own; a zone appears once, with its offset.
    EXPECT_FALSE(entries.contains("Asia/Tokyo"));
}

// The zone line under the table leads to the choice: a click or Enter on it opens the Settings
// tab with the zone menu focused.
TEST_F(WindowTimeZone, TheZoneLineLeadsToTheZoneChoice) {
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget has keyboard focus only in an active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    fetch_site(perth_script);
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"click", [&] { QTest::mouseClick(window.display->time_zone_label, Qt::LeftButton); }},
        {"Enter",
         [&] {
             // Enter reaches the label only while it has the focus, so it is focused first, as the
             // Tab key would do.
             window.display->time_zone_label->setFocus(Qt::TabFocusReason);
             QTest::keyClick(window.display->time_zone_label, Qt::Key_Return);
         }},
    };
    for (const auto& [name, use] : ways) {
        SCOPED_TRACE(name);
        // Goes back to the calendar tab for each way; otherwise the second way would pass on the
        // state left by the first.
        window.tabs->setCurrentWidget(window.calendar_tab);
        use();
        EXPECT_EQ(window.tabs->currentWidget(), window.settings_tab);
        EXPECT_TRUE(window.display->show_times_in_menu->hasFocus());
    }
}

} // namespace
} // namespace tidewell::test
