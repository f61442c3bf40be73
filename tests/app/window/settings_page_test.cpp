// The Settings page: masking, applying and saving the API key.
#include "app/core/settings_store.hpp"
#include "base/clock.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "window_fixture.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

TEST(WindowSettings, ShowAndHideTheKeyMaskedWithStars) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.api_key_entry->setText("s3cr3t");
    EXPECT_EQ(window.api_key_entry->displayText().toStdString(), "******");

    window.show_api_key_button->click();
    EXPECT_TRUE(window._api_key_visible);
    EXPECT_EQ(window.api_key_entry->displayText().toStdString(), "s3cr3t");
    EXPECT_EQ(window.show_api_key_button->text().toStdString(), "Hide");

    window.show_api_key_button->click();
    EXPECT_FALSE(window._api_key_visible);
    EXPECT_EQ(window.api_key_entry->displayText().toStdString(), "******");
    EXPECT_EQ(window.show_api_key_button->text().toStdString(), "Show");
}

TEST(WindowSettings, BlankKeyIsRefused) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.api_key_entry->setText(" \t\u00a0");
    window.apply_api_key_button->click();
    EXPECT_EQ(window.api_key_status->text().toStdString(),
              "Enter a non-empty API key before applying it.");
    EXPECT_EQ(colour_name(text_colour(window.api_key_status)), "#ff7777");
    EXPECT_FALSE(window.fetch_button->isEnabled());
    EXPECT_TRUE(window._api_key.empty());
    EXPECT_FALSE(std::filesystem::exists(under_test.settings_path));
}

TEST(WindowSettings, SaveFailureKeepsThePreviousState) {
    WindowUnderTest under_test;
    // The settings folder is a plain file, so no file can be made in it (not even by root). Its
    // name looks like markup, which the message must show as written.
    const auto blocker = under_test.folder.path() / "<b>blocker&amp;";
    std::ofstream(blocker) << "not a folder";
    TidewellApp blocked("", WindowSetup{under_test.service.endpoints(), blocker / "settings.json"});
    blocked.api_key_entry->setText("key-2");
    blocked.apply_api_key_button->click();
    const std::string status = blocked.api_key_status->text().toStdString();
    EXPECT_EQ(status.rfind("Could not save API key: ", 0), 0u) << status;
    EXPECT_NE(status.find(blocker.string()), std::string::npos) << status;
    blocked.tabs->setCurrentWidget(blocked.settings_tab);
    blocked.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blocked));
    EXPECT_TRUE(drawn_as_written(blocked.api_key_status));
    EXPECT_EQ(colour_name(text_colour(blocked.api_key_status)), "#ff7777");
    EXPECT_FALSE(blocked.fetch_button->isEnabled());
    EXPECT_TRUE(blocked._api_key.empty());
    EXPECT_TRUE(blocked._orrery_client->api_key().empty());
    // The status line still shows what start-up found: a path through a file is a load error.
    EXPECT_EQ(status_text(blocked), "Startup warning: Saved API key could not be loaded: Not a "
                                    "directory: " +
                                        (blocker / "settings.json").string());
}

// Wrapped labels (the Settings description and status, the sidebar note) must be given the
// height their text needs at the width they got, or their last lines are cut off.
TEST(WindowSettings, WrappedLabelsShowAllTheirLines) {
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.api_key_status->setText(
        "Could not save API key: Permission denied: /home/someone/.local/share/a rather long "
        "folder name/that goes on/and on/until it needs three lines/settings.json");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QWidget* page : {window.settings_tab, window.calendar_tab}) {
        window.tabs->setCurrentWidget(page);
        QApplication::processEvents();
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->wordWrap() || !label->isVisible()) {
                continue;
            }
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_LE(label->width(), 450);
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}

TEST(WindowSettings, ApplyTrimsSavesActivatesAndShowsTheCalendar) {
    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test;
    TidewellApp& window = *under_test.window;
    window.tabs->setCurrentWidget(window.settings_tab);
    window.api_key_entry->setText("  key-123 ");
    window.apply_api_key_button->click();

    EXPECT_EQ(window.api_key_status->text().toStdString(),
              "API key applied to both event sources and saved beside the app.");
    EXPECT_EQ(colour_name(text_colour(window.api_key_status)), "#77cc88");
    EXPECT_EQ(status_text(window),
              "API key applied and saved beside the app. Fetch events when ready.");
    EXPECT_EQ(window.tabs->currentWidget(), window.calendar_tab);
    EXPECT_TRUE(window.fetch_button->isEnabled());
    EXPECT_EQ(window.api_key_entry->text().toStdString(), "  key-123 ");
    EXPECT_EQ(window._api_key, "key-123");
    EXPECT_EQ(window._orrery_client->api_key(), "key-123");
    EXPECT_EQ(window._quillon_client->api_key(), "key-123");
    EXPECT_EQ(_load_api_key(under_test.settings_path), "key-123");

    // The next request carries the applied key.
    under_test.fetch_and_wait();
    EXPECT_EQ(under_test.service.authorizations(), std::vector<std::string>{"Bearer key-123"});
    // A second window reading the same file starts with the key.
    TidewellApp restarted("",
                          WindowSetup{under_test.service.endpoints(), under_test.settings_path});
    EXPECT_EQ(restarted._api_key, "key-123");
}

} // namespace
} // namespace tidewell::test
