// The fetch controls on their own, with plain widgets in place of the window's.
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/fetch/fetch_gate.hpp"
#include "window_fixture.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tidewell::window {
namespace {

// A sidebar of sorts: a Fetch button, a progress bar, one control a fetch locks and two date
// entries that follow a "specific dates" flag.
struct Sidebar {
    // The setup holds pointers to this object's fields, and its functions capture this, so a
    // Sidebar must stay where it was built and may not be copied or moved.
    Sidebar() {
        FetchControlsSetup setup;
        setup.window = &page;
        setup.fetch_in_progress = &fetching;
        setup.api_key = &key;
        // The lists are functions, so the controls are looked up when asked for and not fixed at
        // construction.
        setup.locked_controls = [this] {
            return std::vector<QWidget*>{fetch_button, key_entry, start_entry, end_entry};
        };
        setup.date_entries = [this] { return std::vector<QWidget*>{start_entry, end_entry}; };
        // Date entries have a rule of their own: after a fetch they follow specific_dates instead
        // of simply being enabled again.
        setup.set_date_entry_state = [this] {
            start_entry->setEnabled(specific_dates);
            end_entry->setEnabled(specific_dates);
        };
        // The page is both window and parent, and as parent it deletes the controls.
        controls = new FetchControls(std::move(setup), &page);
        controls->build_cancel_row(&page, progress, fetch_button);
    }

    QApplication& application = test::qt_application(); // before any widget
    QWidget page;
    QPushButton* fetch_button = new QPushButton("Fetch events", &page);
    QProgressBar* progress = new QProgressBar(&page);
    QLineEdit* key_entry = new QLineEdit(&page);
    QLineEdit* start_entry = new QLineEdit(&page);
    QLineEdit* end_entry = new QLineEdit(&page);
    bool fetching = false;
    bool specific_dates = false;
    std::string key = "key";
    // Filled in the constructor's body, which runs after all the fields here, so the widgets and
    // flags it refers to already exist.
    FetchControls* controls = nullptr;
};

TEST(FetchControlsTest, LockDisablesWhatAFetchCouldChangeAndUnlockGivesBackAllButTheDates) {
    // The two passes lock in the same way and differ only in what unlocking does to the date
    // entries.
    for (const bool specific_dates : {false, true}) {
        SCOPED_TRACE(specific_dates ? "specific dates" : "a named time frame");
        Sidebar sidebar;
        sidebar.specific_dates = specific_dates;

        // One successful lock does three things: it sets the flag through the pointer in the
        // setup, takes the gate, and disables the controls.
        ASSERT_TRUE(sidebar.controls->lock());
        EXPECT_TRUE(sidebar.fetching);
        EXPECT_TRUE(sidebar.controls->gate->taken());
        for (QWidget* control :
             {static_cast<QWidget*>(sidebar.fetch_button), static_cast<QWidget*>(sidebar.key_entry),
              static_cast<QWidget*>(sidebar.start_entry)}) {
            EXPECT_FALSE(control->isEnabled());
        }
        // isHidden, not isVisible: the page is never shown, so isVisible would be false for any
        // child.
        EXPECT_FALSE(sidebar.controls->cancel_button->isHidden());

        sidebar.controls->unlock();
        EXPECT_FALSE(sidebar.fetching);
        EXPECT_FALSE(sidebar.controls->gate->taken());
        EXPECT_TRUE(sidebar.fetch_button->isEnabled());
        EXPECT_TRUE(sidebar.key_entry->isEnabled());
        // With a named time frame the entries stay disabled even though the lock is gone.
        EXPECT_EQ(sidebar.start_entry->isEnabled(), specific_dates);
        EXPECT_EQ(sidebar.end_entry->isEnabled(), specific_dates);
        EXPECT_TRUE(sidebar.controls->cancel_button->isHidden());
        EXPECT_EQ(sidebar.progress->maximum(), 100);
    }
}

TEST(FetchControlsTest, AGateHeldElsewhereRefusesTheLockAndHoldsTheFetchButton) {
    struct Case {
        std::string name;
        std::string key;
        bool enabled_after_give_back;
    };
    for (const Case& c :
         std::vector<Case>{{"with a key", "key", true}, {"without a key", "", false}}) {
        SCOPED_TRACE(c.name);
        Sidebar sidebar;
        sidebar.key = c.key;
        // Sets the button as it should be before the gate is taken: without a key it is disabled
        // from the start.
        sidebar.fetch_button->setEnabled(!c.key.empty());
        QObject fill;
        // Any object can be the holder; this one plays another user of the gate, and the same
        // object has to give it back.
        ASSERT_TRUE(sidebar.controls->gate->take(&fill));
        EXPECT_FALSE(sidebar.fetch_button->isEnabled());
        EXPECT_TRUE(sidebar.controls->gate_held_elsewhere());
        EXPECT_TRUE(sidebar.controls->held());

        // A refused lock changes nothing: no flag, no disabled key entry and no Cancel button.
        // Only the Fetch button is held back, by the gate.
        EXPECT_FALSE(sidebar.controls->lock());
        EXPECT_FALSE(sidebar.fetching);
        EXPECT_TRUE(sidebar.key_entry->isEnabled());
        EXPECT_TRUE(sidebar.controls->cancel_button->isHidden());

        sidebar.controls->gate->give_back(&fill);
        EXPECT_FALSE(sidebar.controls->held());
        // Giving the gate back does not enable the button blindly: with "key" it comes back, with
        // an empty key it stays off.
        EXPECT_EQ(sidebar.fetch_button->isEnabled(), c.enabled_after_give_back);
    }
}

TEST(FetchControlsTest, CancelActsOnlyOnARunningFetch) {
    Sidebar sidebar;
    QSignalSpy cancelled(sidebar.controls, &FetchControls::cancelled);
    // With no fetch running this call must emit nothing, so that a stray Esc cannot announce a
    // cancelled fetch.
    sidebar.controls->cancel();
    EXPECT_EQ(cancelled.count(), 0);

    ASSERT_TRUE(sidebar.controls->lock());
    // Pressing the real button also tests the connection made when the cancel row was built.
    sidebar.controls->cancel_button->click();
    EXPECT_EQ(cancelled.count(), 1);
    // Already cleared when the click returns: cancelling unlocks at once and does not wait for any
    // worker.
    EXPECT_FALSE(sidebar.fetching);
    EXPECT_FALSE(sidebar.controls->gate->taken());
    EXPECT_TRUE(sidebar.key_entry->isEnabled());
}

} // namespace
} // namespace tidewell::window
