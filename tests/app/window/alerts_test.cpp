// Alerts in the window: watched rows and the High rule alert a chosen time before a release and
// when a fetch brings its actual, once, through a recording notification service on a private
// bus; late alerts within two minutes; a restart alerts nothing twice; without the service a
// banner in the window takes their place.
#include "app/core/alerts/alert_ledger.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/window/alerts/alert_banner.hpp"
#include "app/window/alerts/alert_center.hpp"
#include "app/window/alerts/alert_preferences.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/history/history_action.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/table/event_table_model.hpp"
#include "restartable_window.hpp"
#include "support/notification_service.hpp"
#include "support/published_figures.hpp"
#include "support/session_bus.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tidewell::test {
namespace {

// The stand-in's widget rows are written in New York time.
constexpr const char* NEW_YORK = "America/New_York";

// A row as the widget gives it, with each figure both as a plain value and as published. Alert
// texts show the published form, "151K" and not "151000". Without an actual the release is still
// awaited.
EventRow widget_row(std::string time, std::string event, std::string impact,
                    std::string actual = {}) {
    EventRow row = zoned(std::move(time), std::move(event), std::move(actual), NEW_YORK);
    row.impact = impact_labelled(impact);
    row.consensus = "151000";
    row.published_consensus = "151K";
    row.previous = "160000";
    row.published_previous = "160K";
    return row;
}

// 14:30 and 15:00 in New York on 10 March 2026 are 18:30 and 19:00 in UTC.
std::vector<EventRow> waiting_rows() {
    return {widget_row("14:30", "Nonfarm Payrolls", "High"),
            widget_row("14:30", "Retail Sales", "Medium"), widget_row("15:00", "ECB Rate", "High")};
}

// Holds a window, a private bus and a pinned clock, so a test can play through the minutes around
// a release without waiting for them. The usual order is start_recording, write_alert_preferences,
// open_at, then tick_at for each moment of interest, and notified to read what arrived.
class WindowAlerts : public ::testing::Test {
protected:
    // The record of messages is kept outside the fixture, so it is emptied here for tests that
    // count messages from zero.
    WindowAlerts() { window::prompts::clear_record(); }

    std::filesystem::path preferences_file() const {
        return app.settings_path.parent_path() / "preferences.ini";
    }

    // As a user writes them by hand.
    void write_alert_preferences(const std::string& lines) {
        // Has to be written before the window opens for the rules to apply from the start.
        write_text(preferences_file(), "[alerts]\n" + lines);
    }

    void start_recording() {
        // Each recorder gets a new connection name, since Qt looks up D-Bus connections by name.
        // It must be on the bus before the window opens, because reopen_at waits for the bus to
        // answer.
        recorder = std::make_unique<NotificationService>(QDBusConnection::connectToBus(
            QString::fromStdString(bus.address()), QString("recorder-%1").arg(++recorders)));
    }

    // Starts a window that already has rows, by writing them to the cache as a fetch made at that
    // moment. A test that wants other rows changes the rows member first.
    TidewellApp& open_at(sys_seconds now) {
        // The UTC reading is carried over unchanged into the wall-clock type. Replacing the value
        // ends the earlier pin before the new one begins.
        pinned.emplace(local_seconds{now.time_since_epoch()});
        window::write_fetch_cache(app.cache_path,
                                  CachedFetch{{"FX Street", "Today", {}, {}}, now, rows});
        return reopen_at(now);
    }

    // A restart on the same files: settings, cache and the record of shown alerts stay, and only
    // the window is new.
    TidewellApp& reopen_at(sys_seconds now) {
        pinned.emplace(local_seconds{now.time_since_epoch()});
        // The old window has to go first; assigning alone would build the new one while the old
        // one is still alive.
        app.window.reset();
        app.window = std::make_unique<TidewellApp>("", WindowSetup{app.service.endpoints(),
                                                                   app.settings_path, std::nullopt,
                                                                   std::nullopt, bus.address()});
        // The bus is asked without waiting; its answer comes in a few milliseconds.
        EXPECT_TRUE(wait_until([this] { return app.window->alerts->center->bus_answered(); }));
        return *app.window;
    }

    // Runs one step of the scheduler by hand at the given moment, so no test depends on a real
    // timer.
    void tick_at(sys_seconds now) {
        pinned.emplace(local_seconds{now.time_since_epoch()});
        app.window->scheduler->tick();
    }

    // The notifications the service got: at least `expected` of them, and any other sent so far
    // (the bus delivers in a few milliseconds).
    std::vector<std::string> notified(std::size_t expected) {
        // The outcome is not checked here: if too few arrive, the caller's comparison fails and
        // shows the texts it did get.
        wait_until([&] { return recorder->received().size() >= expected; },
                   std::chrono::seconds(5));
        // Gives an unwanted extra notification time to arrive. With nothing expected the wait
        // above ends at once, and this pause is what makes an empty result mean something.
        QTest::qWait(300);
        std::vector<std::string> texts;
        for (const ReceivedNotification& one : recorder->received()) {
            texts.push_back(one.summary.toStdString() + " | " + one.body.toStdString());
        }
        // These are all the texts since the recorder started, not just those since the last call.
        return texts;
    }

    // Members are destroyed in reverse order, so the window goes first, while the clock, the
    // recorder and the bus it uses still exist.
    SessionBus bus;
    // Static, because each test gets a new fixture while connection names must differ across the
    // whole process.
    static inline int recorders = 0;
    std::unique_ptr<NotificationService> recorder;
    std::optional<base::clock::ScopedFixedTime> pinned;
    Restartable app;
    std::vector<EventRow> rows = waiting_rows();
};

// The release is at 18:30 UTC and the lead is 15 minutes, so 18:14:59 is a second early and 18:15
// is due. The tick at 18:15:30 is still inside the time for late alerts and must not repeat it.
TEST_F(WindowAlerts, AWatchedReleaseAlertsOnceAtItsLeadAndAnUnwatchedOneNever) {
    start_recording();
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\nlead_minutes=15\n");
    open_at(utc(18, 0));
    tick_at(utc(18, 14, 59));
    EXPECT_TRUE(notified(0).empty());
    tick_at(utc(18, 15));
    tick_at(utc(18, 15, 30));
    tick_at(utc(18, 45)); // the ECB's lead: not watched
    EXPECT_EQ(notified(1), (std::vector<std::string>{
                               "USD Nonfarm Payrolls in 15 min | Consensus 151K, previous 160K. "
                               "High impact."}));
    EXPECT_EQ(recorder->received().at(0).app_name.toStdString(), "Tidewell");
}

// No lead is written, so the default of five minutes applies: 18:25 for the 18:30 release and
// 18:55 for the one at 19:00. Retail Sales is also due at 18:30, but its Medium impact keeps it
// silent.
TEST_F(WindowAlerts, TheHighRuleAlertsForHighReleasesOnly) {
    start_recording();
    write_alert_preferences("high_impact=true\n");
    open_at(utc(18, 0));
    tick_at(utc(18, 25));
    tick_at(utc(18, 55));
    EXPECT_EQ(notified(2), (std::vector<std::string>{
                               "USD Nonfarm Payrolls in 5 min | Consensus 151K, previous 160K. "
                               "High impact.",
                               "USD ECB Rate in 5 min | Consensus 151K, previous 160K. High "
                               "impact."}));
}

// With the lead at 18:25, 18:27 is the last moment that still alerts. The text counts from the
// present, so it says 3 minutes and not the 5 of the lead.
TEST_F(WindowAlerts, ALateAlertComesWithinTwoMinutesAndNeverLater) {
    struct Case {
        const char* name;
        sys_seconds now;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"two minutes late",
         utc(18, 27),
         {"USD Nonfarm Payrolls in 3 min | Consensus 151K, previous 160K. High impact."}},
        {"a second more", utc(18, 27, 1), {}},
    };
    start_recording();
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the alert shown in the first case would be on record, and the second would
        // stay silent for the wrong reason.
        std::filesystem::remove(app.settings_path.parent_path() / "shown_alerts.json");
        // The recorder serves both cases, so only what comes after this count belongs to the
        // present one.
        const std::size_t before = recorder->received().size();
        // The machine wakes up late, with the app open since before the lead.
        open_at(utc(18, 0));
        tick_at(c.now);
        std::vector<std::string> all = notified(before + c.shown.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  c.shown);
    }
}

// At 18:26 the alert due at 18:25 would still be in time, so only the record kept on disk holds it
// back.
TEST_F(WindowAlerts, ARestartAlertsNothingTwice) {
    start_recording();
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    open_at(utc(18, 0));
    tick_at(utc(18, 25));
    ASSERT_EQ(notified(1).size(), 1u);
    reopen_at(utc(18, 26));
    tick_at(utc(18, 26));
    EXPECT_EQ(notified(1).size(), 1u);
}

TEST_F(WindowAlerts, TheActualAFetchBringsAlertsOnce) {
    start_recording();
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    // At 18:31 the lead of 18:25 is more than two minutes past, so any alert that comes is about
    // the actual.
    TidewellApp& window = open_at(utc(18, 31));
    app.service.set_widget_page(widget_rows()); // Nonfarm Payrolls with its actual, 151K
    // The first fetch turns an empty actual into 151K; the second brings the same figure and must
    // add no alert.
    app.fetch_and_wait();
    app.fetch_and_wait();
    EXPECT_EQ(notified(1),
              (std::vector<std::string>{"USD Nonfarm Payrolls | 151K, consensus 160K"}));
    // The service took the alert, so the banner has no part in it.
    EXPECT_FALSE(window.alerts->banner->isVisible());
}

// A release on 10 March 2026 at 8:30 New York time (12:30 UTC), or the
// same indicator's release `weeks_before` earlier; values as published ("184K") and as values.
EventRow site_release(const std::string& indicator, const std::string& actual,
                      const std::string& consensus, int weeks_before = 0) {
    // Any indicator other than "1001" gets the claims' name.
    EventRow row =
        zoned("8:30am", indicator == "1001" ? "Non-Farm Employment Change" : "Unemployment Claims",
              "", NEW_YORK);
    // Calendar dates have no arithmetic in weeks, so the step back goes through a count of days.
    // The ISO text is then made from the result to keep both dates equal.
    row._date = year_month_day{sys_days{MARCH_10} - weeks{weeks_before}};
    row.date = iso_text(*row._date);
    row.indicator_id = indicator;
    test::set_published_figures(row, actual, consensus);
    return row;
}

// The surprise is the gap to the consensus divided by the spread of past gaps: 184K less 160K is
// 24K, over 10K gives +2.4σ. Eight past releases are enough for a figure and seven are not.
TEST_F(WindowAlerts, TheAlertOfAReleaseGivesItsSurpriseWhenItsIndicatorHasHistoryEnough) {
    // Payrolls missed by +10K and -10K in turn eight times (a standard deviation of 10K), the
    // claims seven times only.
    std::vector<EventRow> history;
    // Four gaps of +10K and four of -10K average zero, so dividing by eight gives a spread of
    // exactly 10K. Dividing by seven would give about 10.7K and +2.2σ.
    for (int week = 1; week <= 8; ++week) {
        history.push_back(site_release("1001", week % 2 == 0 ? "170K" : "150K", "160K", week));
    }
    for (int week = 1; week <= 7; ++week) {
        history.push_back(site_release("2002", week % 2 == 0 ? "230K" : "210K", "220K", week));
    }
    {
        // The inner scope closes the archive before reopen_at builds a window that works in the
        // same folder.
        history::OpenedArchive opened =
            history::Archive::open(app.settings_path.parent_path() / history::HISTORY_FILE_NAME);
        ASSERT_TRUE(opened.archive.has_value());
        opened.archive->write_fetch("FX Street", history);
    }
    start_recording();
    write_alert_preferences("high_impact=true\n");
    const std::vector<EventRow> waiting = {site_release("1001", "", "160K"),
                                           site_release("2002", "", "220K")};
    // The cache is written directly because open_at would store the rows member. These rows have
    // no actual yet, which is what makes the later figures news.
    window::write_fetch_cache(app.cache_path,
                              CachedFetch{{"FX Street", "Today", {}, {}}, utc(12, 0), waiting});
    TidewellApp& window = reopen_at(utc(12, 31));
    std::vector<EventRow> released = {site_release("1001", "184K", "160K"),
                                      site_release("2002", "230K", "220K")};
    // The words "better" and "worse" follow this field and not the sign of the gap: claims of 230K
    // against 220K are higher and yet worse.
    released[0].outcome = Outcome::better;
    released[1].outcome = Outcome::worse;
    // Hands the rows over as a finished fetch, with no page to serve or parse.
    drive(window).finish_fetch(released);
    // 24K over a spread of 10K; the claims' seven releases give no figure.
    EXPECT_EQ(notified(2),
              (std::vector<std::string>{
                  "USD Non-Farm Employment Change | 184K, consensus 160K: better, +2.4σ",
                  "USD Unemployment Claims | 230K, consensus 220K: worse"}));
}

// No recorder is started, so nothing on the private bus offers notifications.
TEST_F(WindowAlerts, WithoutANotificationServiceTheWindowShowsItsAlerts) {
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    TidewellApp& window = open_at(utc(18, 0));
    window.show();
    EXPECT_TRUE(wait_until([&] {
        return status_text(window).find("No desktop notification service was found; alerts "
                                        "will show inside the window only.") != std::string::npos;
    })) << status_text(window);
    // The missing service is told in the status line; the banner waits for an actual alert.
    EXPECT_FALSE(window.alerts->banner->isVisible());
    tick_at(utc(18, 25));
    ASSERT_TRUE(window.alerts->banner->isVisible());
    EXPECT_EQ(window.alerts->banner->text->text().toStdString(),
              "USD Nonfarm Payrolls in 5 min \u2014 Consensus 151K, previous 160K. High impact.");
    window.alerts->banner->dismiss_button->click();
    EXPECT_FALSE(window.alerts->banner->isVisible());
}

// An alert counts as shown only once somebody could see it. If the send fails, the banner takes
// over and only then is the alert written to the ledger, so a program closed in between would not
// lose it.
TEST_F(WindowAlerts, AnAlertTheServiceRefusesOrNeverAnswersShowsInTheWindowAndOnlyThenIsKept) {
    struct Case {
        const char* name;
        NotificationService::Answer answer;
    };
    const std::vector<Case> cases = {
        {"refused", NotificationService::Answer::error},
        {"never answered", NotificationService::Answer::never},
    };
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    const std::filesystem::path ledger = app.settings_path.parent_path() / "shown_alerts.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ledger);
        // Ends the old recorder before the new one is built, so the two are never on the bus
        // together.
        recorder.reset();
        start_recording();
        recorder->answer_with(c.answer);
        TidewellApp& window = open_at(utc(18, 0));
        window.show();
        // The service has to count as present, or the banner would appear for lack of a service
        // and not because of its answer.
        ASSERT_TRUE(window.alerts->center->notifications_available());
        tick_at(utc(18, 25));
        ASSERT_TRUE(wait_until([&] { return recorder->received().size() == 1; }));
        // Sent and not answered yet: not shown anywhere, so not kept, and not sent again.
        if (c.answer == NotificationService::Answer::never) {
            EXPECT_TRUE(read_alert_ledger(ledger).empty());
            EXPECT_FALSE(window.alerts->banner->isVisible());
            // A second tick while the first send is still open; the count of one below shows that
            // it sent nothing.
            tick_at(utc(18, 25, 30));
        }
        // The wait has to outlast the time the window gives a silent service before it falls back
        // to the banner.
        ASSERT_TRUE(wait_until([&] { return window.alerts->banner->isVisible(); },
                               std::chrono::seconds(6)));
        EXPECT_EQ(window.alerts->banner->text->text().toStdString(),
                  "USD Nonfarm Payrolls in 5 min \u2014 Consensus 151K, previous 160K. High "
                  "impact.");
        EXPECT_EQ(read_alert_ledger(ledger).shown().size(), 1U);
        EXPECT_EQ(recorder->received().size(), 1U);
        // Kept: a restart shows it nowhere again.
        window.alerts->banner->dismiss_button->click();
        // 18:26 is within two minutes of the lead, so silence here comes from the ledger.
        reopen_at(utc(18, 26));
        tick_at(utc(18, 26));
        QTest::qWait(300);
        EXPECT_FALSE(app.window->alerts->banner->isVisible());
        EXPECT_EQ(recorder->received().size(), 1U);
    }
}

// Watches a row with Ctrl+B, takes the watch off through the context menu and sets it again,
// checking the icon of the event cell and, for the first two steps, the file on disk.
TEST_F(WindowAlerts, RowsAreWatchedFromTheKeyboardAndTheContextMenu) {
    TidewellApp& window = open_at(utc(18, 0));
    window.show();
    // Key clicks depend on focus, which a window has to be active to give.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const int payrolls = 0;
    ASSERT_EQ(app.events().at(payrolls), "Nonfarm Payrolls");
    const QModelIndex event_cell =
        drive(window).table()->model()->index(payrolls, window::table_column("Event"));
    // The icon in the event cell is what marks a watched row, so it must be absent at first.
    EXPECT_FALSE(event_cell.data(Qt::DecorationRole).isValid());

    // The first watch offers the automatic refresh that brings actual values; yes switches it.
    window::prompts::set_next_question_answer(true);
    // The shortcut acts on the current row, so the table needs both the focus and a current cell.
    drive(window).table()->setFocus(Qt::OtherFocusReason);
    drive(window).table()->setCurrentIndex(event_cell);
    QTest::keyClick(drive(window).table(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(event_cell.data(Qt::DecorationRole).isValid());
    EXPECT_EQ(window.scheduler->refresh.get(), "At releases");
    ASSERT_EQ(window::prompts::shown_messages().size(), 1u);
    // Reading through a new Preferences object shows that the watch reached the file. Its key is
    // made of source, currency and event name.
    EXPECT_EQ(window::read_alert_preferences(window::Preferences(preferences_file()))
                  .alerts.rules.watched,
              (std::vector<std::string>{"FX Street|USD|Nonfarm Payrolls"}));

    // The cell's position is in viewport coordinates, so the event goes to the viewport and the
    // global point is mapped from it.
    const QPoint at = drive(window).table()->visualRect(event_cell).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            drive(window).table()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(drive(window).table()->viewport(), &event);
    ASSERT_TRUE(window.history_action->row_menu);
    const QList<QAction*> actions = window.history_action->row_menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[1]->text().toStdString(), "Alert me");
    // The entry is checked because the shortcut has already set the watch; triggering it takes the
    // watch away.
    EXPECT_TRUE(actions[1]->isChecked());
    actions[1]->trigger();
    EXPECT_FALSE(event_cell.data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(window::read_alert_preferences(window::Preferences(preferences_file()))
                    .alerts.rules.watched.empty());
    // Offered once only.
    QTest::keyClick(drive(window).table(), Qt::Key_B, Qt::ControlModifier);
    // This sets a watch from an empty list again, and the count of one shows that the question is
    // not repeated.
    EXPECT_EQ(window::prompts::shown_messages().size(), 1u);
}

// The watch has to be settled from the row as it was before the question. Were row 0 read again
// after the answer, the watch would land on Consumer Confidence.
TEST_F(WindowAlerts, RowsReplacedWhileTheRefreshQuestionIsOpenLeaveTheWatchOnTheRowPicked) {
    TidewellApp& window = open_at(utc(18, 0));
    ASSERT_EQ(app.events().at(0), "Nonfarm Payrolls");
    // A refresh that lands while the question waits for its answer replaces the loaded rows.
    window::prompts::set_while_next_question_open(
        [&] { window._take_rows({widget_row("16:00", "Consumer Confidence", "Low")}); });
    window::prompts::set_next_question_answer(false);
    // Does not return until the question is answered, so the rows are replaced in the middle of
    // this call.
    window.alerts->toggle_watch(0);
    ASSERT_EQ(window::prompts::shown_messages().size(), 1u);
    EXPECT_EQ(status_text(window), "Alerts on for USD Nonfarm Payrolls.");
    EXPECT_EQ(window.alerts->rules().watched,
              (std::vector<std::string>{"FX Street|USD|Nonfarm Payrolls"}));
}

// A refused watch must leave no trace in the window or in the file, and must not get in the way of
// watches before or after it.
TEST_F(WindowAlerts, AWatchWhoseKeyCannotBeKeptIsRefusedAndTheOthersStay) {
    const std::string long_name(450, 'x');
    // Added before open_at, which writes these rows to the cache the window starts from.
    rows.push_back(widget_row("16:00", long_name, "Low"));
    write_alert_preferences("watched=FX Street|USD|Nonfarm Payrolls\n");
    open_at(utc(18, 0));
    // Looks the row up by name each time, so the test does not depend on the order of the table.
    const auto row_of = [&](const std::string& event) {
        const std::vector<std::string> events = app.events();
        return static_cast<int>(std::ranges::find(events, event) - events.begin());
    };
    const auto watched = [&](const std::string& event) {
        return drive(*app.window)
            .table()
            ->model()
            ->index(row_of(event), window::table_column("Event"))
            .data(Qt::DecorationRole)
            .isValid();
    };
    ASSERT_TRUE(watched("Nonfarm Payrolls"));

    app.window->alerts->toggle_watch(row_of(long_name));
    EXPECT_EQ(status_text(*app.window),
              "This event cannot be watched: its name is too long to keep.");
    // The refusal is set in a colour of its own, so it does not read like an ordinary status.
    EXPECT_EQ(colour_name(text_colour(app.window->status_label)), "#ffbb66");
    EXPECT_FALSE(watched(long_name));
    app.window->alerts->toggle_watch(row_of("ECB Rate"));
    EXPECT_TRUE(watched("ECB Rate"));

    // The new window knows only what the file holds, so this shows which watches were really
    // saved.
    reopen_at(utc(18, 1));
    EXPECT_TRUE(watched("Nonfarm Payrolls"));
    EXPECT_TRUE(watched("ECB Rate"));
    EXPECT_FALSE(watched(long_name));
    // A stored key that cannot be used would bring a warning with these words at start; its
    // absence shows that the long name was never written.
    EXPECT_EQ(status_text(*app.window).find("cannot use"), std::string::npos)
        << status_text(*app.window);
}

// Covers writing and reading back, single values that fall back to their defaults, and a list that
// loses only its unusable entries.
TEST(AlertPreferences, ReadBackAsWrittenAndOddValuesGiveTheirDefaults) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.ini";
    window::Preferences preferences(file);
    window::AlertPreferences chosen;
    chosen.rules.high_impact = true;
    chosen.rules.currencies = {"USD", "EUR"};
    chosen.rules.lead_minutes = 30;
    // The second key has a comma in its name, while the stored list is separated by commas; it
    // must come back as one key and not two.
    chosen.rules.watched = {"Forex Factory|id|6171", "FX Street|USD|Fed Chair, Governor Speak"};
    chosen.keep_in_tray = true;
    ASSERT_EQ(window::write_alert_preferences(preferences, chosen), std::nullopt);
    EXPECT_EQ(window::read_alert_preferences(preferences).alerts, chosen);
    // A second object reads the file anew, so the values are shown to be on disk and not just in
    // memory.
    EXPECT_EQ(window::read_alert_preferences(window::Preferences(file)).alerts, chosen);

    write_text(file, "[alerts]\nhigh_impact=yes\nlead_minutes=7\nwatched=FX Street|USD|A, FX "
                     "Street|EUR|B\n");
    const window::AlertPreferencesRead read =
        window::read_alert_preferences(window::Preferences(file));
    // "yes" is not taken as true and 7 is not an accepted lead, so both fall back, to false and 5,
    // while the watches beside them are still read.
    EXPECT_FALSE(read.alerts.rules.high_impact);
    EXPECT_EQ(read.alerts.rules.lead_minutes, 5);
    EXPECT_EQ(read.alerts.rules.watched,
              (std::vector<std::string>{"FX Street|USD|A", "FX Street|EUR|B"}));
    ASSERT_TRUE(read.warning);
    // One warning names every setting that fell back.
    EXPECT_NE(read.warning->find("alerts/high_impact, alerts/lead_minutes"), std::string::npos)
        << *read.warning;

    // A watch that cannot be used drops itself alone.
    write_text(file, "[alerts]\nwatched=FX Street|USD|A, FX Street|USD|" + std::string(450, 'x') +
                         ", \"  \", FX Street|EUR|B\n");
    const window::AlertPreferencesRead kept =
        window::read_alert_preferences(window::Preferences(file));
    EXPECT_EQ(kept.alerts.rules.watched,
              (std::vector<std::string>{"FX Street|USD|A", "FX Street|EUR|B"}));
    ASSERT_TRUE(kept.warning);
    // The two are the name of 450 letters and the quoted entry of blanks. The warning counts them,
    // and the good entries on either side stay in order.
    EXPECT_NE(kept.warning->find("hold 2 watches this program cannot use (alerts/watched); the "
                                 "other watches are kept."),
              std::string::npos)
        << *kept.warning;
}

} // namespace
} // namespace tidewell::test
