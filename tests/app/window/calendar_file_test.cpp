// "Export calendar (.ics)" and the calendar file kept for calendar apps.
#include "app/core/zones/show_times_in.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/alerts/calendar_file.hpp"
#include "app/window/alerts/calendar_file_controller.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/alerts/ics_export_action.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "support/ics_reading.hpp"
#include "window_fixture.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using namespace std::chrono;
using nlohmann::json;

// Runs a whole window against a scripted service with the clock fixed, then reads the calendar
// files it writes back as JSON. The fixture tests load the same three rows through load_rows and
// change choices through the window's own widgets. One pair covers the export button, where the
// save dialog's answer is queued beforehand; the other covers the kept file, which is rewritten
// after fetches. The last test needs no window and checks only how the calendar file choice is
// stored and read.
class WindowCalendar : public ::testing::Test {
protected:
    void load_rows() {
        // Only the Fed row is rated "3", which the tests read back as High. A search for "usd"
        // finds the Fed row by its currency and the Canadian one by its event text, but not the
        // ECB row.
        under_test.service.set_widget_page(rated_widget_page({
            {{"Tuesday, Mar 10", "14:30", "United States", "USD", "Fed \"Beige\" Book, summary", "",
              "1.5%", "1.2%"},
             "3"},
            {{"", "15:00", "Euro Zone", "EUR", "ECB Rate", "4.5%", "4.5%", "4.25%"}, "2"},
            {{"Monday, Mar 09", "09:00", "Canada", "CAD", "usd/cad flows", "", "", ""}, "1"},
        }));
        under_test.fetch_and_wait();
        // ASSERT_EQ leaves only this helper when it fails; the calling test carries on with its
        // next line.
        ASSERT_EQ(drive(window).rows()->size(), 3u);
    }

    std::filesystem::path calendar_file() const {
        return under_test.view_folder.path() / "tidewell.ics";
    }

    // Declared ahead of the window, so the clock is fixed before the window is built and stays
    // fixed until after it is destroyed. The page's dates carry no year, and the tests expect
    // 2026.
    base::clock::ScopedFixedTime pinned{year_month_day{year{2026}, month{3}, day{10}}};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowCalendar, ExportWritesTheVisibleRowsAsPublished) {
    load_rows();
    // Shown in Tokyo the Fed row falls on the 11th; its event keeps the published date.
    window.display->_set_show_times_in(ShowTimesIn{ShowTimesIn::Kind::zone, "Asia/Tokyo"});
    window.search_entry->setText("usd");
    const auto path = under_test.folder.path() / "events.ics";
    // The answer has to be queued before the click, because the click itself asks for the file
    // name.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.ics_export->button->click();

    EXPECT_TRUE(window::prompts::shown_messages().empty());
    EXPECT_EQ(status_text(window), "Exported 2 events to " + path.string());
    const json events = read_ics(read_file(path)).at("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("summary"), "USD Fed \"Beige\" Book, summary");
    // 14:30 in New York two days after daylight saving began.
    EXPECT_EQ(events[0].at("start"), (json{{"kind", "utc"}, {"value", "2026-03-10T18:30:00"}}));
    // The uid ends in the published date. 14:30 in New York is 18:30 UTC and already 03:30 on the
    // 11th in Tokyo, so a date taken from the shown time would end in 20260311.
    EXPECT_TRUE(events[0].at("uid").get<std::string>().ends_with("-20260310@tidewell"));
    EXPECT_EQ(events[0].at("categories"), json::array({"High"}));
    EXPECT_EQ(events[1].at("summary"), "CAD usd/cad flows");
    EXPECT_TRUE(events[1].at("uid").get<std::string>().ends_with("-20260309@tidewell"));

    const auto requests = window::prompts::save_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].default_suffix.toStdString(), "ics");
    EXPECT_EQ(requests[0].filters, (QStringList{"Calendar files (*.ics)", "All files (*.*)"}));
    EXPECT_EQ(requests[0].directory,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(requests[0].suggested_name.toStdString(), "tidewell-fx-street-2026-03-10.ics");
}

TEST_F(WindowCalendar, ExportWithNothingVisibleSaysSoAndAsksForNoFile) {
    load_rows();
    window.search_entry->setText("no such event");
    // The check for visible rows has to come before the save dialog: the single message appears
    // and no save request is recorded.
    window.ics_export->export_visible();
    EXPECT_TRUE(window::prompts::save_requests().empty());
    const auto shown = window::prompts::shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title.toStdString(), "No events");
}

TEST_F(WindowCalendar, CalendarFileFollowsFetchesOnceSwitchedOn) {
    window.alerts->high_box->setChecked(true);
    load_rows();
    EXPECT_FALSE(std::filesystem::exists(calendar_file())); // off by default

    // Ticking the box writes the file straight away from rows already loaded; no fetch happens
    // between here and the first read below.
    window.calendar_file->enabled_box->setChecked(true);
    const std::string address = window.calendar_file->address_label->text().toStdString();
    EXPECT_EQ(address, "file://" + calendar_file().string());
    window.calendar_file->copy_address_button->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), address);
    // Switched on, the file holds the loaded High impact release at once, with its alarm.
    json events = read_ics(read_file(calendar_file())).at("events");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("summary"), "USD Fed \"Beige\" Book, summary");
    // The trigger counts from the event's start, so -300 seconds sounds the alarm five minutes
    // before the release.
    EXPECT_EQ(events[0].at("alarms").at(0).at("trigger_seconds"), -5 * 60);

    // The choice is kept in the preferences.
    EXPECT_TRUE(window::read_calendar_file_choice(window::Preferences(under_test.preferences_path))
                    .choice.enabled);

    // A later fetch brings the actual into the same event.
    under_test.service.set_widget_page(rated_widget_page({
        {{"Tuesday, Mar 10", "14:30", "United States", "USD", "Fed \"Beige\" Book, summary", "1.7%",
          "1.5%", "1.2%"},
         "3"},
    }));
    under_test.fetch_and_wait();
    // The uid is taken before `events` is overwritten by the second read. An unchanged uid lets a
    // calendar app update the entry it already has instead of adding another.
    const std::string uid = events[0].at("uid");
    events = read_ics(read_file(calendar_file())).at("events");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("uid"), uid);
    EXPECT_NE(events[0].at("description").get<std::string>().find("Actual: 1.7%"),
              std::string::npos);
    EXPECT_NE(window.calendar_file->status->text().toStdString().find("with 1 event."),
              std::string::npos);
}

TEST_F(WindowCalendar, AFailedWriteWarnsAndKeepsTheFile) {
    window.alerts->high_box->setChecked(true);
    const auto foreign = under_test.folder.path() / "personal.ics";
    const std::string theirs = "BEGIN:VCALENDAR\r\nPRODID:-//Someone//EN\r\nEND:VCALENDAR\r\n";
    // Binary mode keeps the \r\n endings exactly as given for the later comparison. The temporary
    // stream closes at the end of the statement, so the text is on disk before the window looks at
    // the file.
    std::ofstream(foreign, std::ios::binary) << theirs;
    // The path is set before the box is ticked, so even the first write is aimed at the foreign
    // file.
    window.calendar_file->choice.path = foreign;
    window.calendar_file->enabled_box->setChecked(true);

    load_rows();
    EXPECT_EQ(read_file(foreign), theirs);
    EXPECT_NE(status_text(window).find("The calendar file was not updated: " + foreign.string() +
                                       " is not a calendar file Tidewell wrote"),
              std::string::npos)
        << status_text(window);
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ffbb66");
    EXPECT_EQ(colour_name(text_colour(window.calendar_file->status)), "#ffbb66");
}

TEST(CalendarFileChoice, ReadsWhatItWritesAndRefusesStrangeValues) {
    const TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.ini";
    window::Preferences preferences(file);
    const window::CalendarFileChoice chosen{true, std::filesystem::path("/srv/cal/releases.ics")};
    ASSERT_EQ(window::write_calendar_file_choice(preferences, chosen), std::nullopt);
    EXPECT_EQ(window::read_calendar_file_choice(preferences).choice, chosen);
    // A second Preferences object on the same path shows that the choice reached the disk and was
    // not merely remembered by the first one.
    const auto reopened = window::read_calendar_file_choice(window::Preferences(file));
    EXPECT_EQ(reopened.choice, chosen);
    EXPECT_FALSE(reopened.warning);

    // Opening the stream empties the file first, so only these two refused values remain: "yes"
    // for the switch and a path that is not absolute.
    std::ofstream(file) << "[calendar_file]\nenabled=yes\npath=relative/file.ics\n";
    const auto read = window::read_calendar_file_choice(window::Preferences(file));
    // With both values refused, the result equals a default choice, and a single warning names
    // both keys.
    EXPECT_EQ(read.choice, window::CalendarFileChoice{});
    ASSERT_TRUE(read.warning);
    EXPECT_NE(read.warning->find("calendar_file/enabled, calendar_file/path"), std::string::npos);
}

} // namespace
} // namespace tidewell::test
