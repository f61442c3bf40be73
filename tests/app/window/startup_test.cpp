// Start-up states of the main window: key loading, launcher warnings and the initial widgets.
#include "app/core/files/settings_store.hpp"
#include "base/text/text.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// Compared in full with the status line of the cases without a saved key and without a visible
// warning, so a new wording in the window has to be repeated here.
const std::string NO_KEY_HINT = "Set your API key in Settings to enable event fetching.";
// Expected in two places: on the status line when there is no warning, and beside the key entry
// whenever a key was loaded, even if a warning holds the status line.
const std::string KEY_LOADED = "Saved API key loaded from the app folder.";

// Nothing is clicked or fetched before the checks, so the values are those the window has once it
// is built.
TEST(WindowStartup, WindowBasicsAndInitialWidgets) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    EXPECT_EQ(window.windowTitle().toStdString(), "Tidewell");
    EXPECT_EQ(window.size(), QSize(1180, 700));
    EXPECT_EQ(window.minimumSize(), QSize(850, 520));
    ASSERT_EQ(window.tabs->count(), 2);
    EXPECT_EQ(window.tabs->tabText(0).toStdString(), "Calendar");
    EXPECT_EQ(window.tabs->tabText(1).toStdString(), "Settings");
    EXPECT_EQ(window.tabs->widget(0), window.calendar_tab);
    EXPECT_EQ(window.tabs->widget(1), window.settings_tab);

    EXPECT_EQ(window.source_menu->currentText().toStdString(), "FX Street");
    EXPECT_EQ(window.timeframe_menu->currentText().toStdString(), "Today");
    EXPECT_EQ(drive(window).source(), "FX Street");
    EXPECT_EQ(drive(window).time_frame(), "Today");
    // "Today" needs no dates, so both entries start disabled, though their placeholders already
    // show the expected format.
    EXPECT_FALSE(window.start_entry->isEnabled());
    EXPECT_FALSE(window.end_entry->isEnabled());
    EXPECT_EQ(window.start_entry->placeholderText().toStdString(), "Start: YYYY-MM-DD");
    EXPECT_EQ(window.end_entry->placeholderText().toStdString(), "End: YYYY-MM-DD");
    EXPECT_EQ(window.progress->value(), 0);
    // A QProgressBar whose minimum and maximum are both 0 shows the endless busy animation, so a
    // maximum above 0 means that it is at rest.
    EXPECT_GT(window.progress->maximum(), 0) << "the progress bar runs only during a fetch";
    EXPECT_EQ(drive(window).count(), "0 events");
    EXPECT_EQ(drive(window).table()->model()->rowCount(), 0);
    EXPECT_EQ(drive(window).sort_key(), "_date");
    EXPECT_FALSE(drive(window).sort_reverse());
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_EQ(window.api_key_entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.show_api_key_button->text().toStdString(), "Show");
    EXPECT_TRUE(window.export_button->isEnabled());
    EXPECT_TRUE(under_test.service.requested_pages().empty()) << "no fetch at start";
}

// What the window shows right after construction.
struct StartupCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    // Written to the settings file before the window is built. Empty means that no file is written
    // at all.
    std::string saved_key;
    std::string warnings;
    // Puts a folder at the settings path. Leave saved_key empty with it, or the key's file would
    // already take the path that the folder needs.
    bool unreadable_settings;
    // Expected.
    std::string status; // empty: computed from the load failure (see below)
    // Empty skips the colour check; the cases that show a warning name its colour.
    std::string status_colour;
    // Stands for several results at once: an enabled fetch button, the key held by the window and
    // both clients, and the text beside the key entry.
    bool key_active;
};

class WindowStartupStates : public ::testing::TestWithParam<StartupCase> {};

// Prepares the settings path first and builds the window last, because the key is read while the
// window is constructed.
TEST_P(WindowStartupStates, StatusKeyAndButtons) {
    const StartupCase& c = GetParam();
    TempFolder folder;
    const auto settings_path = folder.path() / "settings.json";
    std::string load_failure;
    if (!c.saved_key.empty()) {
        _save_api_key(c.saved_key, settings_path);
    }
    if (c.unreadable_settings) {
        // A folder where the file should be: reading it fails for root as well.
        std::filesystem::create_directory(settings_path);
        // Does the same load by hand to learn the text of its exception, which the window is
        // expected to quote after its own words.
        try {
            _load_api_key(settings_path);
        } catch (const std::exception& error) {
            load_failure = error.what();
        }
        // Stops the test if the load did not throw; without a failure text there would be nothing
        // to compare the status line with.
        ASSERT_FALSE(load_failure.empty());
    }
    // Qt needs its application object before the first widget. The service is declared before the
    // window so that it is destroyed after it.
    qt_application();
    ScrapingService service;
    TidewellApp window(c.warnings, WindowSetup{service.endpoints(), settings_path});

    const std::string expected_status =
        c.status.empty() ? "Startup warning: Saved API key could not be loaded: " + load_failure
                         : c.status;
    EXPECT_EQ(status_text(window), expected_status);
    if (!c.status_colour.empty()) {
        EXPECT_EQ(colour_name(text_colour(window.status_label)), c.status_colour);
    }
    EXPECT_EQ(window.fetch_button->isEnabled(), c.key_active);
    EXPECT_EQ(drive(window).api_key(), c.key_active ? c.saved_key : "");
    // Both clients are compared with the window's key, so without a key they must be empty too.
    EXPECT_EQ(drive(window).site_client_key(), drive(window).api_key());
    EXPECT_EQ(drive(window).widget_client_key(), drive(window).api_key());
    EXPECT_EQ(window.api_key_entry->text().toStdString(), drive(window).api_key());
    if (c.key_active) {
        // Holds with a launcher warning as well: the warning takes the status line but leaves this
        // label alone.
        EXPECT_EQ(window.api_key_status->text().toStdString(), KEY_LOADED);
        EXPECT_EQ(colour_name(text_colour(window.api_key_status)), "#77cc88");
    } else {
        // Also expected when the settings could not be read: the failure is told on the status
        // line, not here.
        EXPECT_EQ(window.api_key_status->text().toStdString(),
                  "The key is saved beside the app and loaded automatically when the app starts.");
        EXPECT_EQ(colour_name(text_colour(window.api_key_status)), "#b3b3b3");
    }
}

// White space is trimmed at the ends and collapsed within, so "theme\n\tmissing" becomes "theme
// missing". The no-break space counts as white space, which leaves the fourth case without a
// warning. The empty status of the last case selects the text computed from the load failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStartupStates,
    ::testing::Values(
        StartupCase{"NoKey", "", "", false, NO_KEY_HINT, "", false},
        StartupCase{"SavedKey", "key-1", "", false, KEY_LOADED, "", true},
        StartupCase{"SavedKeyAndLauncherWarning", "key-1", "  Gtk-WARNING: theme\n\tmissing  ",
                    false, "Startup warning: Gtk-WARNING: theme missing", "#ffbb66", true},
        StartupCase{"WarningsOfOnlyWhiteSpace", "", " \n\t\u00a0 ", false, NO_KEY_HINT, "", false},
        StartupCase{"UnreadableSettingsFile", "", "", true, "", "#ffbb66", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowStartup, WarningsAndLoadFailureJoinCollapseAndCutAt180CodePoints) {
    TempFolder folder;
    const auto settings_path = folder.path() / "settings.json";
    std::filesystem::create_directory(settings_path);
    std::string load_failure;
    try {
        _load_api_key(settings_path);
    } catch (const std::exception& error) {
        load_failure = error.what();
    }
    qt_application();
    ScrapingService service;
    {
        // This window lives in a block of its own, so it is gone before the second one is built on
        // the same service.
        TidewellApp window("first  line\nsecond\tline",
                           WindowSetup{service.endpoints(), settings_path});
        // The launcher's lines come first and the load failure follows after one space, under a
        // single "Startup warning: ". That prefix is not counted in the 180.
        const std::string shown =
            "first line second line Saved API key could not be loaded: " + load_failure;
        // The failure text holds the folder's path, so the whole message may pass 180.
        const std::string expected =
            "Startup warning: " + std::string(base::text::first_code_points(shown, 180));
        EXPECT_EQ(status_text(window), expected);
        EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ffbb66");
    }
    // Cut by code points, not bytes: 200 two-byte letters keep 180 of them.
    std::string long_warning;
    // The 200 letters take 400 bytes in UTF-8. A cut at 180 bytes would keep 90 of them, the right
    // one keeps 180 letters in 360 bytes.
    for (int i = 0; i < 200; ++i) {
        long_warning += "\u00e9";
    }
    // No file has this name, so no load failure is added and the message is the warning alone.
    TidewellApp window(long_warning, WindowSetup{service.endpoints(), folder.path() / "none.json"});
    std::string kept;
    for (int i = 0; i < 180; ++i) {
        kept += "\u00e9";
    }
    EXPECT_EQ(status_text(window), "Startup warning: " + kept);
}

TEST(WindowStartup, SidebarKeepsItsWidthAndLayoutWhenTheWindowIsResized) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::vector<QWidget*> controls = {window.source_menu,  window.timeframe_menu,
                                            window.start_entry,  window.end_entry,
                                            window.fetch_button, window.progress};
    // Positions are taken relative to the calendar page, so a move of the window on the screen
    // does not change them.
    auto places = [&] {
        std::vector<QRect> rects;
        for (QWidget* control : controls) {
            rects.emplace_back(control->mapTo(window.calendar_tab, QPoint(0, 0)), control->size());
        }
        return rects;
    };
    const std::vector<QRect> initial = places();
    for (const QRect& rect : initial) {
        EXPECT_EQ(rect.width(), 245 - 2 * 18); // the sidebar's width less the controls' space
    }
    for (const QSize size : {QSize(1600, 950), QSize(850, 520)}) {
        SCOPED_TRACE(size.width());
        // Read before the resize, so that the wait below can tell the new layout from the old. It
        // needs sizes that differ in width from the one before.
        const int page_width = window.calendar_tab->width();
        window.resize(size);
        ASSERT_TRUE(wait_until([&] { return window.calendar_tab->width() != page_width; }));
        // Lets layout events that are still queued run before the places are compared.
        QTest::qWait(20);
        EXPECT_EQ(places(), initial);
    }
}

// Covers a tag, an entity and an image. Comparing the text is not enough, since a QLabel can hold
// these characters and still render them as rich text, so the drawing is checked too.
TEST(WindowStartup, StatusLineShowsWarningsThatLookLikeMarkupAsWritten) {
    for (const std::string warning :
         {"<b>theme</b> not found", "&lt;stdin&gt; closed", "<img src=\"x.png\"> missing"}) {
        SCOPED_TRACE(warning);
        WindowUnderTest under_test("", warning);
        TidewellApp& window = *under_test.window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(status_text(window), "Startup warning: " + warning);
        EXPECT_TRUE(drawn_as_written(window.status_label));
    }
}

// A message too long for the status line is cut at the panel's edge; hovering shows it whole.
TEST(WindowStartup, StatusLineTooltipShowsACutMessageWhole) {
    // With 158 characters it stays under the limit of 180, so it is the width of the panel that
    // cuts it and not the length.
    const std::string long_warning = "<theme> " + std::string(150, 'x');
    for (const auto& [warning, cut] :
         {std::pair<std::string, bool>{long_warning, true}, {"short", false}}) {
        SCOPED_TRACE(warning);
        WindowUnderTest under_test("", warning);
        TidewellApp& window = *under_test.window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Removes a tooltip left by the first warning, which would otherwise count as one for
        // "short".
        QToolTip::hideText();
        const QPoint pos = window.status_label->rect().center();
        // Sent straight to the label instead of moving the mouse, so there is no hover delay and
        // the result can be read at once.
        QHelpEvent help(QEvent::ToolTip, pos, window.status_label->mapToGlobal(pos));
        QApplication::sendEvent(window.status_label, &help);
        EXPECT_EQ(QToolTip::isVisible(), cut);
        if (cut) {
            EXPECT_EQ(shown_tooltip_text(), "Startup warning: " + warning);
        }
    }
}

} // namespace
} // namespace tidewell::test
