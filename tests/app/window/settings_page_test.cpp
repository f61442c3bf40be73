// The Settings page: masking, applying and saving the API key.
#include "app/core/files/settings_store.hpp"
#include "app/window/fetch/scraper_address_setting.hpp"
#include "base/clock.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "support/fixtures.hpp"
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
    EXPECT_TRUE(drive(window).key_shown());
    EXPECT_EQ(window.api_key_entry->displayText().toStdString(), "s3cr3t");
    EXPECT_EQ(window.show_api_key_button->text().toStdString(), "Hide");

    window.show_api_key_button->click();
    EXPECT_FALSE(drive(window).key_shown());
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
    EXPECT_TRUE(drive(window).api_key().empty());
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
    EXPECT_TRUE(drive(blocked).api_key().empty());
    EXPECT_TRUE(drive(blocked).site_client_key().empty());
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
    EXPECT_EQ(drive(window).api_key(), "key-123");
    EXPECT_EQ(drive(window).site_client_key(), "key-123");
    EXPECT_EQ(drive(window).widget_client_key(), "key-123");
    EXPECT_EQ(_load_api_key(under_test.settings_path), "key-123");

    // The next request carries the applied key.
    under_test.fetch_and_wait();
    EXPECT_EQ(under_test.service.authorizations(), std::vector<std::string>{"Bearer key-123"});
    // A second window reading the same file starts with the key.
    TidewellApp restarted("",
                          WindowSetup{under_test.service.endpoints(), under_test.settings_path});
    EXPECT_EQ(drive(restarted).api_key(), "key-123");
}

// The built-in address of these windows leads nowhere, so a fetch that loads rows went to the
// address the settings file names.
class WindowScraperAddress : public ::testing::Test {
protected:
    WindowScraperAddress() {
        under_test.service.set_widget_page(widget_page({
            {"Tuesday, Mar 10", "14:30", "United States", "USD", "CPI", "", "", ""},
        }));
    }

    base::Endpoints builtin() const {
        base::Endpoints endpoints = under_test.service.endpoints();
        endpoints.scraper = refused;
        return endpoints;
    }

    // A window started anew on the settings file, as the program starts.
    TidewellApp& restart() {
        under_test.window = std::make_unique<TidewellApp>(
            "", WindowSetup{builtin(), under_test.settings_path, under_test.preferences_path,
                            under_test.view_folder.path() / "last_fetch.json"});
        return *under_test.window;
    }

    void write_settings(const std::string& content) {
        std::ofstream(under_test.settings_path, std::ios::trunc) << content;
    }

    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test;
    const std::string refused = refused_base_url();
};

TEST_F(WindowScraperAddress, TheSavedAddressIsWhereRequestsGoAndSavingTheKeyKeepsIt) {
    write_settings("{\"api_key\": \"key-1\", \"scraper_url\": \"" + under_test.service.base_url() +
                   "/\"}\n");
    TidewellApp& window = restart();
    EXPECT_EQ(window.scraper_address->entry->text().toStdString(), under_test.service.base_url());
    under_test.fetch_and_wait();
    EXPECT_EQ(drive(window).rows()->size(), 1u) << status_text(window);
    EXPECT_EQ(under_test.service.authorizations(), std::vector<std::string>{"Bearer key-1"});

    window.api_key_entry->setText("key-2");
    window.apply_api_key_button->click();
    EXPECT_EQ(_load_scraper_url(under_test.settings_path), under_test.service.base_url());
    under_test.fetch_and_wait();
    EXPECT_EQ(under_test.service.authorizations(),
              (std::vector<std::string>{"Bearer key-1", "Bearer key-2"}));
}

TEST_F(WindowScraperAddress, AFileWithoutAnAddressUsesTheBuiltInOne) {
    write_settings("{\"api_key\": \"key-1\"}\n");
    TidewellApp& window = restart();
    EXPECT_TRUE(window.scraper_address->entry->text().isEmpty());
    EXPECT_EQ(window.scraper_address->entry->placeholderText().toStdString(), refused);
    under_test.fetch_and_wait();
    EXPECT_EQ(status_text(window).rfind("Fetch failed: ", 0), 0u) << status_text(window);
    EXPECT_EQ(under_test.service.request_count(), 0u);
}

TEST_F(WindowScraperAddress, AppliedOnTheSettingsPageCheckedSavedAndRemoved) {
    write_settings("{\"api_key\": \"key-1\"}\n");
    TidewellApp& window = restart();
    struct Step {
        std::string typed;
        std::string status;
        const char* colour;
        std::string file; // the settings file after the step
        bool reaches_service;
    };
    const std::string base = under_test.service.base_url();
    const std::string key_only = "{\"api_key\": \"key-1\"}\n";
    const std::string with_address =
        "{\"api_key\": \"key-1\", \"scraper_url\": \"" + base + "\"}\n";
    const Step steps[] = {
        {" " + base + "/ ", "Requests go to the scraping service at " + base + ".", "#77cc88",
         with_address, true},
        {"ftp://" + base.substr(7),
         "Not a scraping service address: it must start with http:// or https://.", "#ff7777",
         with_address, true},
        {"https://user:secret@scraper.example",
         "Not a scraping service address: it must not carry a user name or password (@).",
         "#ff7777", with_address, true},
        {"", "Saved address removed; requests go to the built-in address " + refused + ".",
         "#77cc88", key_only, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        window.scraper_address->entry->setText(QString::fromStdString(step.typed));
        window.scraper_address->apply_button->click();
        EXPECT_EQ(window.api_key_status->text().toStdString(), step.status);
        EXPECT_EQ(colour_name(text_colour(window.api_key_status)), step.colour);
        EXPECT_EQ(read_file(under_test.settings_path), step.file);
        const std::size_t before = under_test.service.request_count();
        under_test.fetch_and_wait();
        EXPECT_EQ(under_test.service.request_count() > before, step.reaches_service)
            << status_text(window);
    }
}

TEST_F(WindowScraperAddress, ABadSavedAddressIsAStartupWarningAndNoRequestIsSent) {
    // Here the built-in address is the service itself: the key must not go there either.
    write_settings("{\"api_key\": \"key-1\", \"scraper_url\": \"scraper.example\"}\n");
    under_test.window = std::make_unique<TidewellApp>(
        "", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                        under_test.preferences_path,
                        under_test.view_folder.path() / "last_fetch.json"});
    TidewellApp& window = *under_test.window;
    EXPECT_EQ(status_text(window),
              "Startup warning: Saved scraping service address could not be used: Invalid "
              "scraping service address in " +
                  under_test.settings_path.string() + ": it must start with http:// or https://.");
    EXPECT_EQ(drive(window).api_key(), "key-1");
    under_test.fetch_and_wait();
    EXPECT_EQ(under_test.service.request_count(), 0u);
    EXPECT_EQ(status_text(window).rfind("Fetch failed: ", 0), 0u) << status_text(window);
}

TEST_F(WindowScraperAddress, LockedWhileAFetchRuns) {
    write_settings("{\"api_key\": \"key-1\"}\n");
    under_test.service.hold();
    TidewellApp& window = *under_test.window;
    drive(window).activate_key("key-1");
    drive(window).press_fetch();
    EXPECT_FALSE(window.scraper_address->entry->isEnabled());
    EXPECT_FALSE(window.scraper_address->apply_button->isEnabled());
    under_test.service.release();
    ASSERT_TRUE(drive(window).wait_for_fetch());
    EXPECT_TRUE(window.scraper_address->entry->isEnabled());
    EXPECT_TRUE(window.scraper_address->apply_button->isEnabled());
}

} // namespace
} // namespace tidewell::test
