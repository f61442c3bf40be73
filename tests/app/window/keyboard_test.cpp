// The keyboard: the window's shortcuts from wherever the focus is, Esc in the search box, Enter
// in the key entry, and the way from a refused key to the key entry.
#include "app/core/files/settings_store.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/fetch/key_check.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/settings/shortcut_list.hpp"
#include "app/window/settings/shortcuts_dialog.hpp"
#include "app/window/settings/window_shortcuts.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace tidewell::test {
namespace {

// A Tuesday, as the page of two_events says. The fixture's clock, the fetched dates and the
// calendar's starting day all rest on it.
const std::chrono::year_month_day TODAY{std::chrono::year{2026}, std::chrono::month{3},
                                        std::chrono::day{10}};

// A page with two releases on one day, half an hour apart. The second row leaves its day blank,
// yet the tests expect it among the day's two rows. Just one of them matches "usd", which the
// search test uses.
std::string two_events() {
    return widget_page({
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
         "143K"},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
    });
}

// Key tests need the active window, because a widget in any other window does not report having
// the focus.
void activate(TidewellApp& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Gives `widget` the keyboard focus and presses the keys there, as a user does.
void press_in(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    widget->setFocus(Qt::OtherFocusReason);
    // A disabled or hidden widget does not take the focus; the failure then names its class. The
    // ASSERT leaves this helper but not the test, which goes on without the key having been
    // pressed.
    ASSERT_TRUE(widget->hasFocus()) << widget->metaObject()->className();
    QTest::keyClick(widget, key, modifiers);
}

// On X11 desktops a line edit claims chords such as Ctrl+E (end of line) for itself, so the
// window's shortcut never sees them. The offscreen platform follows another key scheme, so a
// widget under test is made to claim every key the same way.
class ClaimsEveryKey : public QObject {
public:
    // Works for as long as the object lives, so a test limits it with a scope. The widget must
    // outlive the object, because the destructor still uses it.
    explicit ClaimsEveryKey(QWidget* widget)
        : widget_(widget) {
        widget_->installEventFilter(this);
    }
    ~ClaimsEveryKey() override { widget_->removeEventFilter(this); }

protected:
    // Qt asks the focus widget with a ShortcutOverride before it looks for a shortcut; when the
    // event is accepted, the key goes to the widget as an ordinary press. A test that passes under
    // this filter shows that the window answers the key even when the focus widget wants it. Other
    // events go through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    QWidget* widget_;
};

// Gives each test an active window on the fixed day, with a service that answers with the two
// events. Nothing is fetched yet: a test that needs rows fetches them itself.
class WindowKeys : public ::testing::Test {
protected:
    WindowKeys() {
        under_test.service.set_widget_page(two_events());
        // Runs after the members are built, so the window exists. The ASSERT inside activate() is
        // allowed because that is an ordinary void function; gtest does not allow one directly in
        // a constructor.
        activate(window);
    }

    // Stands first so that the window is built under the fixed time and destroyed before the clock
    // is released.
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowKeys, ShortcutsWorkFromEveryWidgetOfTheCalendarPage) {
    // Dates that a fetch from any widget accepts, and entries that can take the focus.
    window.timeframe_menu->setCurrentIndex(window.timeframe_menu->findText("Specific dates"));
    // setCurrentIndex does not send activated, the signal of a user's choice, so the test sends it
    // to make the change of time frame take effect.
    emit window.timeframe_menu->activated(window.timeframe_menu->currentIndex());
    drive(window).set_dates("2026-03-10", "2026-03-10");
    // Fills the table first, so that Ctrl+E has rows to export from the first widget on.
    under_test.fetch_and_wait();
    ASSERT_EQ(drive(window).rows()->size(), 2u);

    const std::vector<std::pair<const char*, QWidget*>> widgets = {
        {"search box", window.search_entry},   {"start date", window.start_entry},
        {"end date", window.end_entry},        {"table", drive(window).table()},
        {"source menu", window.source_menu},   {"time-frame menu", window.timeframe_menu},
        {"fetch button", window.fetch_button}, {"export button", window.export_button},
    };
    for (const auto& [name, widget] : widgets) {
        SCOPED_TRACE(name);
        const ClaimsEveryKey claims(widget);
        // Both fetch keys are tried from each widget. The count taken before the press makes the
        // check independent of the fetches in earlier rounds.
        for (const QKeyCombination keys :
             {QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::ControlModifier, Qt::Key_R)}) {
            const auto requests = under_test.service.requested_pages().size();
            press_in(widget, keys.key(), keys.keyboardModifiers());
            EXPECT_TRUE(drive(window).fetching()) << QKeySequence(keys).toString().toStdString();
            // Waiting here keeps the next press from meeting a fetch still running, or a fetch
            // button that is disabled and so cannot take the focus.
            ASSERT_TRUE(drive(window).wait_for_fetch());
            EXPECT_EQ(under_test.service.requested_pages().size(), requests + 1);
        }

        // Counts how often a place to save was asked for, which shows that the key arrived without
        // looking at a file.
        const auto dialogs = window::prompts::save_requests().size();
        press_in(widget, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(window::prompts::save_requests().size(), dialogs + 1) << "Ctrl+E";

        // The search box needs some text, because Ctrl+F must also select what is there. It claims
        // its keys as well, so the shortcut has no easy way in after the focus moves.
        window.search_entry->setText("Rate");
        const ClaimsEveryKey search_claims(window.search_entry);
        press_in(widget, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(window.search_entry->hasFocus()) << "Ctrl+F";
        EXPECT_EQ(window.search_entry->selectedText().toStdString(), "Rate");
        // Left in place, "Rate" would go on filtering the table for the widgets that follow.
        window.search_entry->clear();
    }
}

// Right after a fetch the focus goes wherever Qt puts it once the fetch button is disabled;
// the export shortcut must work from there.
TEST_F(WindowKeys, ExportShortcutWorksWhereTheFocusIsAfterAFetch) {
    // Space presses the focused button, so the fetch starts from the keyboard and the button loses
    // the focus as it would for a user.
    press_in(window.fetch_button, Qt::Key_Space);
    ASSERT_TRUE(drive(window).wait_for_fetch());
    ASSERT_EQ(drive(window).rows()->size(), 2u);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const ClaimsEveryKey claims(focus);
    // Sent straight to the widget found and not through press_in, which would set the focus
    // itself, the very thing this test leaves to Qt.
    QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(window::prompts::save_requests().size(), 1u) << focus->metaObject()->className();
}

TEST_F(WindowKeys, EscapeInTheSearchBoxClearsIt) {
    under_test.fetch_and_wait();
    window.search_entry->setFocus();
    // Typed key by key, as a user does. Payrolls is the one row with USD, so one row remains and
    // the return to two can be seen.
    QTest::keyClicks(window.search_entry, "usd");
    ASSERT_EQ(drive(window).search(), "usd");
    ASSERT_EQ(drive(window).table()->model()->rowCount(), 1);

    // Emptying the entry must also reset the filter and bring the rows back, and the focus stays,
    // so that a new search can be typed at once.
    QTest::keyClick(window.search_entry, Qt::Key_Escape);
    EXPECT_EQ(window.search_entry->text().toStdString(), "");
    EXPECT_EQ(drive(window).search(), "");
    EXPECT_EQ(drive(window).table()->model()->rowCount(), 2);
    EXPECT_TRUE(window.search_entry->hasFocus());
}

// The search box claims Esc for itself only while it holds text; when empty, Esc is left to
// the window's own shortcuts. Asked the way the shortcut map asks the focus widget.
TEST_F(WindowKeys, AnEmptySearchBoxLeavesEscapeToTheWindow) {
    for (const char* text : {"usd", ""}) {
        SCOPED_TRACE(text);
        window.search_entry->setText(text);
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        // A new event counts as accepted until someone refuses it. Without this call, a search box
        // that ignored the question would look as if it had claimed the key.
        override.ignore();
        QApplication::sendEvent(window.search_entry, &override);
        EXPECT_EQ(override.isAccepted(), *text != '\0');
        // The question alone must leave the text as it is; clearing belongs to the key press that
        // follows it.
        EXPECT_EQ(window.search_entry->text().toStdString(), text);
    }
}

// Starts a new window for each place, since the key closes the one it is tried on.
TEST(WindowQuitKey, CtrlQClosesTheWindowFromEitherPage) {
    qt_application();
    const std::vector<std::pair<const char*, std::function<QWidget*(TidewellApp&)>>> places = {
        {"search box", [](TidewellApp& w) -> QWidget* { return w.search_entry; }},
        {"table", [](TidewellApp& w) -> QWidget* { return drive(w).table(); }},
        {"key entry",
         [](TidewellApp& w) -> QWidget* {
             // The key entry lies on the settings page and cannot take the focus until that page
             // is in front.
             w.tabs->setCurrentWidget(w.settings_tab);
             return w.api_key_entry;
         }},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        WindowUnderTest under_test{"key-1"};
        TidewellApp& window = *under_test.window;
        activate(window);
        press_in(place(window), Qt::Key_Q, Qt::ControlModifier);
        // The window is asked after it has closed, so closing must hide it and leave the object to
        // its owner.
        EXPECT_FALSE(window.isVisible());
    }
}

// Covers a key with spaces around it, which are cut off before it is used and saved, and one of
// spaces alone, which counts as empty.
TEST(WindowKeyEntry, EnterAppliesTheKeyLikeTheButton) {
    struct Case {
        const char* typed;
        const char* settings_status;
        bool applied;
    };
    const Case cases[] = {
        {" key-9 ", "API key applied to both event sources and saved beside the app.", true},
        {"   ", "Enter a non-empty API key before applying it.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts without a key, so that the fetch button is off and the stored key is empty until
        // something is applied.
        WindowUnderTest under_test;
        TidewellApp& window = *under_test.window;
        activate(window);
        window.tabs->setCurrentWidget(window.settings_tab);
        window.api_key_entry->setFocus();
        QTest::keyClicks(window.api_key_entry, c.typed);
        QTest::keyClick(window.api_key_entry, Qt::Key_Return);

        EXPECT_EQ(window.api_key_status->text().toStdString(), c.settings_status);
        EXPECT_EQ(drive(window).api_key(), c.applied ? "key-9" : "");
        // Reads the key back from the settings file, so it checks what was saved besides what the
        // window holds.
        EXPECT_EQ(_load_api_key(under_test.settings_path), c.applied ? "key-9" : "");
        EXPECT_EQ(window.fetch_button->isEnabled(), c.applied);
        // An applied key leads to the calendar page, ready to fetch. A refused one leaves the user
        // on the settings page, where the message and the entry are.
        EXPECT_EQ(window.tabs->currentWidget(),
                  c.applied ? window.calendar_tab : window.settings_tab);
    }
}

// After the service refuses the key, "Check API key" leads to the key entry; any other failure
// and any success leave it hidden, and the next fetch hides it again.
TEST_F(WindowKeys, RefusedKeyOffersTheWayToTheKeyEntry) {
    struct Case {
        int status;
        bool offered;
    };
    // 401 and 403 are the answers that speak of the key. The failures after them make sure that
    // the button goes away again and is not offered for errors a new key would not help with.
    for (const Case c :
         {Case{401, true}, Case{403, true}, Case{404, false}, Case{500, false}, Case{200, false}}) {
        SCOPED_TRACE(c.status);
        // Every request gets this status; 200 brings back the empty calendars.
        under_test.service.reset_answers();
        if (c.status != 200) {
            under_test.service.answer(
                {.status = c.status, .body = "refused", .content_type = "text/plain"});
        }
        under_test.fetch_and_wait();
        if (c.status != 200) {
            // The code ends the message, as in "HTML content: 401", so each failure can be told
            // from the one before.
            EXPECT_EQ(status_text(window),
                      "Fetch failed: Error fetching HTML content: " + std::to_string(c.status));
            EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ff7777");
        }
        EXPECT_EQ(window.key_check->button->isVisible(), c.offered);
        if (!c.offered) {
            continue;
        }
        EXPECT_EQ(window.key_check->button->text().toStdString(), "Check API key");

        // Until the next fetch starts.
        under_test.service.hold();
        // The service holds back its answer, which keeps the fetch open long enough to see that
        // the button is hidden from the start and not from the result.
        drive(window).press_fetch();
        EXPECT_FALSE(window.key_check->button->isVisible());
        under_test.service.release();
        ASSERT_TRUE(drive(window).wait_for_fetch());
        // The held request is refused like the first, so the button must come back; the click
        // below needs it.
        ASSERT_TRUE(window.key_check->button->isVisible());

        window.key_check->button->click();
        EXPECT_EQ(window.tabs->currentWidget(), window.settings_tab);
        EXPECT_TRUE(window.api_key_entry->hasFocus());
        // The click moved to the settings page. Going back lets the next case start from the same
        // page as the first one.
        window.tabs->setCurrentWidget(window.calendar_tab);
    }
}

// Collects the single keys of the list. An entry may name several, so "A or B" gives both "A" and
// "B", and a set is enough because just membership is asked.
std::set<std::string> listed_keys() {
    std::set<std::string> keys;
    for (const auto& entry : window::WINDOW_SHORTCUTS) {
        for (const QString& key : QString::fromUtf8(entry.keys.data(), entry.keys.size())
                                      .split(" or ", Qt::SkipEmptyParts)) {
            keys.insert(key.toStdString());
        }
    }
    return keys;
}

// F1 from either page and the "?" button open the list; the dialog shows the list as it is.
TEST(WindowShortcutList, F1AndTheHelpButtonShowIt) {
    qt_application();
    // Each way gets a window of its own, so no dialog is left open from the one before.
    const std::vector<std::pair<const char*, std::function<void(TidewellApp&)>>> ways = {
        {"F1 in the search box", [](TidewellApp& w) { press_in(w.search_entry, Qt::Key_F1); }},
        {"F1 in the table", [](TidewellApp& w) { press_in(drive(w).table(), Qt::Key_F1); }},
        {"F1 in the key entry",
         [](TidewellApp& w) {
             w.tabs->setCurrentWidget(w.settings_tab);
             press_in(w.api_key_entry, Qt::Key_F1);
         }},
        {"? button", [](TidewellApp& w) { w.shortcuts->help_button->click(); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        WindowUnderTest under_test{"key-1"};
        TidewellApp& window = *under_test.window;
        activate(window);
        ASSERT_FALSE(window.shortcuts->dialog);
        EXPECT_EQ(window.shortcuts->help_button->text().toStdString(), "?");
        // The checks run while the dialog is open, so opening it must return at once; a dialog
        // that waited for its own closing would hold up the test here.
        open(window);
        ASSERT_TRUE(window.shortcuts->dialog);
        window::ShortcutsDialog& dialog = *window.shortcuts->dialog;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Keyboard shortcuts");
        // Must stop the test on a mismatch, because the loop uses each row number as a position in
        // the list.
        ASSERT_EQ(dialog.table->rowCount(), static_cast<int>(window::WINDOW_SHORTCUTS.size()));
        for (int row = 0; row < dialog.table->rowCount(); ++row) {
            const auto& entry = window::WINDOW_SHORTCUTS[static_cast<std::size_t>(row)];
            EXPECT_EQ(dialog.table->item(row, 0)->text().toStdString(), entry.keys);
            EXPECT_EQ(dialog.table->item(row, 1)->text().toStdString(), entry.action);
        }
    }
}

// Every key the window answers to is on the list: its shortcuts, and the keys widgets take
// (Enter in the table and the entries).
TEST_F(WindowKeys, TheShortcutListNamesEveryKeyOfTheWindow) {
    const std::set<std::string> listed = listed_keys();
    for (const char* key :
         {"F5", "Ctrl+R", "Esc", "Ctrl+F", "Ctrl+E", "Ctrl+Q", "Enter", "Ctrl+B", "F1"}) {
        EXPECT_TRUE(listed.contains(key)) << key;
    }
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        for (const QKeySequence& keys : shortcut->keys()) {
            // The portable form spells keys the same on every platform, as in "Ctrl+E"; the native
            // form may differ and would not match the list.
            EXPECT_TRUE(listed.contains(keys.toString(QKeySequence::PortableText).toStdString()))
                << keys.toString().toStdString();
        }
    }
}

// The README's table of shortcuts is the list, each action starting in small letters.
TEST(WindowShortcutList, TheReadmeTableIsTheList) {
    std::ifstream readme(std::string(TIDEWELL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    std::string line;
    // Reads on to the heading. If the heading is gone, this runs to the end of the file, no rows
    // are collected and the count below fails.
    while (std::getline(readme, line) && line != "## Keyboard shortcuts") {
    }
    std::vector<std::pair<std::string, std::string>> rows;
    while (std::getline(readme, line) && !line.starts_with("## ")) {
        // Takes the table rows and skips its heading row. A separator line that starts with "|-"
        // has no space after the bar and drops out by itself.
        if (line.starts_with("| ") && line != "| keys | what they do |") {
            const auto bar = line.find(" | ");
            ASSERT_NE(bar, std::string::npos) << line;
            // Cuts the two cells out of the line. For "| F5 | fetch |", 14 characters long, bar is
            // 4: the keys are the 2 characters from position 2, and the action is 14 - 4 - 3 - 2 =
            // 5 characters from position 7.
            rows.emplace_back(
                line.substr(2, bar - 2),
                line.substr(bar + 3, line.size() - bar - 3 - std::string(" |").size()));
        }
    }
    ASSERT_EQ(rows.size(), window::WINDOW_SHORTCUTS.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string action(window::WINDOW_SHORTCUTS[i].action);
        // The list begins its actions with a capital and the README does not. The cast to unsigned
        // char is needed because tolower is not defined for negative values, which a plain char
        // may have.
        action[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(action[0])));
        EXPECT_EQ(rows[i].first, window::WINDOW_SHORTCUTS[i].keys) << i;
        EXPECT_EQ(rows[i].second, action) << i;
    }
}

// The start and end dates as typed texts, in one pair, so that a failed comparison prints both.
std::pair<std::string, std::string> entered(const TidewellApp& window) {
    return {window.start_entry->text().toStdString(), window.end_entry->text().toStdString()};
}

// The source and time-frame keys act as picks in the menus: a fetch follows, except for
// "Specific dates", which opens the date entries.
TEST_F(WindowKeys, ChoiceKeysPickTheSourceAndTheTimeFrame) {
    struct Case {
        QKeyCombination keys;
        const char* source;
        const char* timeframe;
        bool fetches;
    };
    // The cases build on each other in one window: an Alt key changes the source and keeps the
    // time frame, a Ctrl key does the reverse, so each line expects what the line before left. A
    // case moved or taken out changes what the later ones should expect.
    const std::vector<Case> cases = {
        {Qt::ALT | Qt::Key_2, "Forex Factory", "Today", true},
        {Qt::CTRL | Qt::Key_3, "Forex Factory", "This month", true},
        {Qt::ALT | Qt::Key_3, "Both", "This month", true},
        {Qt::CTRL | Qt::Key_4, "Both", "Specific dates", false},
        {Qt::ALT | Qt::Key_1, "FX Street", "Specific dates", true},
        {Qt::CTRL | Qt::Key_2, "FX Street", "This week", true},
        {Qt::CTRL | Qt::Key_1, "FX Street", "Today", true},
    };
    // Alt+1 fetches while "Specific dates" is chosen, which needs valid dates in the entries.
    drive(window).set_dates("2026-03-10", "2026-03-10");
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.keys).toString().toStdString());
        const auto requests = under_test.service.requested_pages().size();
        const ClaimsEveryKey claims(window.search_entry);
        press_in(window.search_entry, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(drive(window).source(), c.source);
        EXPECT_EQ(window.source_menu->currentText().toStdString(), c.source);
        EXPECT_EQ(drive(window).time_frame(), c.timeframe);
        // This also runs for the key that starts no fetch, so waiting must succeed when there is
        // nothing to wait for.
        ASSERT_TRUE(drive(window).wait_for_fetch());
        EXPECT_EQ(window.start_entry->isEnabled(), std::string(c.timeframe) == "Specific dates");
        // Asks whether there were more requests and not how many, because the number may differ
        // with the source.
        EXPECT_EQ(under_test.service.requested_pages().size() > requests, c.fetches);
    }
}

// Alt+Left and Alt+Right move by the time frame's period (the week runs Sunday to Saturday),
// write the dates into the entries and fetch them.
TEST_F(WindowKeys, PeriodKeysMoveTheDatesAndFetch) {
    struct Case {
        const char* timeframe;
        std::vector<Qt::Key> keys;
        std::pair<std::string, std::string> dates;
    };
    // The pinned Tuesday lies in the week from 8 to 14 March, so one step back gives 1 to 7 and
    // two steps on give 22 to 28. Months keep their own lengths: February ends on the 28th, and
    // going on to May and back gives 1 to 30 April.
    const std::vector<Case> cases = {
        {"This week", {Qt::Key_Left}, {"2026-03-01", "2026-03-07"}},
        {"This week", {Qt::Key_Right, Qt::Key_Right}, {"2026-03-22", "2026-03-28"}},
        {"This month", {Qt::Key_Left}, {"2026-02-01", "2026-02-28"}},
        {"This month", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, {"2026-04-01", "2026-04-30"}},
        {"Today", {Qt::Key_Right}, {"2026-03-11", "2026-03-11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeframe);
        // Puts the time frame and the entries back to the period around the pinned day; otherwise
        // a case would go on from the dates of the one before.
        drive(window).preset_time_frame(c.timeframe);
        drive(window).update_date_entries();
        for (const Qt::Key key : c.keys) {
            const auto requests = under_test.service.requested_pages().size();
            press_in(drive(window).table(), key, Qt::AltModifier);
            // The first step already turns the choice into "Specific dates". The steps after it
            // must still go by whole weeks or months, which the cases with several keys check.
            EXPECT_EQ(drive(window).time_frame(), "Specific dates");
            ASSERT_TRUE(drive(window).wait_for_fetch());
            EXPECT_EQ(under_test.service.requested_pages().size(), requests + 1);
        }
        EXPECT_EQ(entered(window), c.dates);
        EXPECT_TRUE(window.start_entry->isEnabled());
    }
    // Typed dates move by their own length.
    drive(window).set_dates("2026-03-02", "2026-03-04");
    // From 2 to 4 March is three days, so one step back ends on 1 March, the day before the old
    // start, and begins on 27 February.
    press_in(drive(window).table(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(drive(window).wait_for_fetch());
    EXPECT_EQ(entered(window), (std::pair<std::string, std::string>{"2026-02-27", "2026-03-01"}));
}

TEST_F(WindowKeys, HighOnlyKeyTogglesTheImpactFilter) {
    std::vector<EventRow> rows(3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].event = "Event " + std::to_string(i);
        rows[i].currency = "USD";
        rows[i].date = "2026-03-10";
    }
    // The third row gets no level, so it shows that unrated events are hidden by the key too.
    rows[0].impact = Impact::high;
    rows[1].impact = Impact::low;
    drive(window).finish_fetch(rows);
    // Switched off beforehand so that the toggle starts from a filter that is neither full nor
    // High alone. No row is Medium, so all three still show.
    window.results_view->filter_panel->impact_box("Medium")->click();
    ASSERT_EQ(drive(window).table()->model()->rowCount(), 3);

    press_in(drive(window).table(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(under_test.column("Event"), std::vector<std::string>{"Event 0"});
    EXPECT_EQ(window.results_view->filter_panel->impacts_off(),
              (std::vector<std::string>{"Low", "Medium", "Non-Economic", "Not rated"}));
    // The second press switches every level on, Medium included; it does not go back to the choice
    // made before the first press.
    press_in(drive(window).table(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(window.results_view->filter_panel->impacts_off().empty()) << "every impact again";
    EXPECT_EQ(drive(window).table()->model()->rowCount(), 3);
}

TEST_F(WindowKeys, NextReleaseKeySelectsAndShowsTheRowReleasedNext) {
    // Noon in UTC, before both releases, whatever the machine's zone.
    const base::clock::ScopedFixedTime noon_utc{
        local_moment_of(std::chrono::sys_days{TODAY} + std::chrono::hours{12})};
    under_test.fetch_and_wait();
    drive(window).click_heading("Event"); // "ECB Rate" above "Nonfarm Payrolls", which comes first
    // Called directly, so that the label is up to date now and the test does not depend on when
    // the scheduler would next do it.
    window.scheduler->show_next_release();
    ASSERT_TRUE(window.scheduler->next_release_label->text().startsWith("Next: USD Nonfarm Payrolls"));
    press_in(window.search_entry, Qt::Key_N, Qt::ControlModifier);
    // Payrolls comes first in time but second by name, so row 1 shows that the key goes by release
    // time and not by place in the table.
    EXPECT_EQ(drive(window).table()->currentIndex().row(), 1);
    EXPECT_TRUE(drive(window).table()->selectionModel()->isRowSelected(1));
    EXPECT_TRUE(drive(window).table()->hasFocus());

    // A minute after the payrolls the rate decision is next.
    const auto& timings = drive(window).rows().shown_timings();
    std::optional<std::chrono::sys_seconds> payrolls;
    // The rows and their timings are two lists in the same order, so the position of the event
    // finds its release time.
    for (std::size_t i = 0; i < drive(window).rows().shown().size(); ++i) {
        if (drive(window).rows().shown()[i].event == "Nonfarm Payrolls") {
            payrolls = timings[i].release;
        }
    }
    ASSERT_TRUE(payrolls);
    // The release is held in UTC while the fixed clock takes local time, so the difference is read
    // from the clock itself. Where local time is two hours ahead, a release at 14:30 UTC gives
    // 16:31 here.
    const auto offset =
        base::clock::local_now().time_since_epoch() - base::clock::utc_now().time_since_epoch();
    const base::clock::ScopedFixedTime later(std::chrono::local_seconds{
        payrolls->time_since_epoch() + offset + std::chrono::minutes{1}});
    press_in(window.search_entry, Qt::Key_N, Qt::ControlModifier);
    // One minute on, the payrolls are past and the key must work out the next release afresh: the
    // rate decision, at the top when sorted by name.
    EXPECT_EQ(drive(window).table()->currentIndex().row(), 0);
    EXPECT_TRUE(drive(window).table()->selectionModel()->isRowSelected(0));
}

// The calendar of a date entry writes the picked day; typing stays as it was.
TEST_F(WindowKeys, DateEntriesPopUpACalendarAndStillTakeTyping) {
    // Ctrl+4 chooses "Specific dates", which switches the entries on without starting a fetch.
    press_in(window.search_entry, Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(window.start_entry->isEnabled());
    // The end gets a date and the start stays empty, so the loop meets both cases of the
    // calendar's first day.
    QTest::keyClicks(window.end_entry, "2026-03-20");
    EXPECT_EQ(window.end_entry->text().toStdString(), "2026-03-20");

    for (QLineEdit* entry : {window.start_entry, window.end_entry}) {
        press_in(entry, Qt::Key_Down, Qt::AltModifier);
        // The cast gives null when no popup is open or when it is some other widget, and the check
        // below catches both.
        auto* calendar = qobject_cast<QCalendarWidget*>(window::open_calendar_popup(entry));
        ASSERT_NE(calendar, nullptr);
        // At the entry's date, or today when it holds none.
        EXPECT_EQ(calendar->selectedDate(),
                  entry == window.end_entry ? QDate(2026, 3, 20) : QDate(2026, 3, 10));
        // The calendar handles its keys in the day grid inside it, so the presses go there.
        auto* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        // One day to the right, then Return to take it: the empty start goes from today, the 10th,
        // to the 11th and the end from the 20th to the 21st. Taking a day must also close the
        // popup.
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(window::open_calendar_popup(entry), nullptr);
    }
    EXPECT_EQ(entered(window), (std::pair<std::string, std::string>{"2026-03-11", "2026-03-21"}));
}

} // namespace
} // namespace tidewell::test
