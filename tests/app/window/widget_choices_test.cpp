// FX Street's currencies and time zone on the Settings page, reaching the widget requests from the
// next fetch, and the impact filter on the widget's volatility.
#include "app/core/zones/widget_time_zones.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <fstream>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using Column = std::vector<std::string>;

// 10 March 2026 is a Tuesday, the day that heads the pages built below. The fixture pins the clock
// to it, so the UTC offsets in the labels hold whenever the tests run. Moving the date means
// changing the page headings and perhaps New York's offset with it.
const std::chrono::year_month_day TODAY{std::chrono::year{2026}, std::chrono::month{3},
                                        std::chrono::day{10}};

// New York is on summer time since 8 March; India has no summer time.
const std::string EASTERN_LABEL = "Eastern Standard Time \u2014 America/New_York (UTC-04:00)";
const std::string INDIA_LABEL = "India Standard Time \u2014 Asia/Calcutta (UTC+05:30)";
const std::string TOKYO_LABEL = "Tokyo Standard Time \u2014 Asia/Tokyo (UTC+09:00)";

// One row is in a major currency, two are in other currencies and one has its code in lower case.
// A fetch keeps 1 row under the majors and 3 under every currency; "usd" comes through under
// neither.
std::string mixed_currencies_page() {
    return widget_page({
        {"Tuesday, Mar 10", "08:30", "United States", "USD", "CPI", "", "", ""},
        {"", "09:00", "China", "CNY", "Trade Balance", "", "", ""},
        {"", "10:00", "Brazil", "BRL", "Retail Sales", "", "", ""},
        {"", "11:00", "Somewhere", "usd", "Lower Case Code", "", "", ""},
    });
}

// setCurrentIndex alone does not emit activated, which Qt keeps for a user's own choice, so the
// signal is sent by hand. ASSERT_GE leaves only this helper when the entry is missing; the calling
// test runs on.
void pick(QComboBox* menu, const QString& entry) {
    const int index = menu->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

// Types into the menu's entry and confirms with Enter.
void type(QComboBox* menu, const QString& text) {
    // setText does not emit editingFinished, so without the next line the text would change and
    // nothing would act on it.
    menu->lineEdit()->setText(text);
    emit menu->lineEdit()->editingFinished();
}

std::string text_of(const QComboBox* menu) {
    return menu->currentText().toStdString();
}

// For windows a test builds itself, which the fixture's fetch_and_wait does not drive. It returns
// void because ASSERT_TRUE needs that.
void start_and_wait(TidewellApp& window) {
    drive(window).press_fetch();
    ASSERT_TRUE(drive(window).wait_for_fetch());
}

class WidgetChoices : public ::testing::Test {
protected:
    // Before the first request this gives an empty string, so a search in it fails the
    // expectation; calling back() on an empty list would be undefined.
    std::string last_address() const {
        const auto pages = under_test.service.requested_pages();
        return pages.empty() ? std::string() : pages.back();
    }

    // The part of the key before the slash is the section of the INI file:
    // "fetch/widget_currencies" is widget_currencies under [fetch]. A key that was never written
    // reads as an empty string.
    std::string kept(const char* key) const {
        const QSettings file(QString::fromStdString(under_test.preferences_path.string()),
                             QSettings::IniFormat);
        return file.value(key).toString().toStdString();
    }

    // Members are built in the order they are declared, so the clock is already fixed when the
    // window is made, and it is released only after the window is gone. The reference below must
    // likewise follow under_test.
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WidgetChoices, AtFirstTheWidgetIsAskedForEasternTimeAndTheEightMajors) {
    EXPECT_EQ(text_of(window.display->widget_currencies_menu), "The eight majors");
    EXPECT_EQ(text_of(window.display->widget_time_zone_menu), EASTERN_LABEL);
    EXPECT_EQ(window.display->widget_time_zone_menu->count(),
              static_cast<int>(widget_time_zones().size()));
    under_test.service.set_widget_page(mixed_currencies_page());
    under_test.fetch_and_wait();
    // The ampersands on both sides pin the whole parameter, so a longer zone name could not match
    // by accident. The address carries the Windows name with its spaces escaped, while the label
    // further down shows the IANA zone.
    EXPECT_NE(last_address().find("&timezone=Eastern%20Standard%20Time&"), std::string::npos)
        << last_address();
    EXPECT_EQ(under_test.column("Event"), Column{"CPI"});
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(),
              "Times in America/New_York (UTC-04:00)");
}

TEST_F(WidgetChoices, TheCurrencyChoiceHoldsFromTheNextFetchAndOutlivesTheWindow) {
    under_test.service.set_widget_page(mixed_currencies_page());
    under_test.fetch_and_wait();
    pick(window.display->widget_currencies_menu, "Every currency the widget lists");
    EXPECT_EQ(under_test.column("Event"), Column{"CPI"}) << "the loaded rows stay";
    EXPECT_EQ(kept("fetch/widget_currencies"), "every");

    under_test.fetch_and_wait();
    EXPECT_EQ(under_test.column("Event"), (Column{"CPI", "Trade Balance", "Retail Sales"}));
    // The filter offers the eight majors even where no row has them, plus the loaded currencies
    // outside that set: 8 with BRL and CNY makes 10, in alphabetical order.
    EXPECT_EQ(window.results_view->filter_panel->listed_currencies(),
              (Column{"AUD", "BRL", "CAD", "CHF", "CNY", "EUR", "GBP", "JPY", "NZD", "USD"}));

    // A second window on the same preferences file stands in for a restart. It shares no widgets
    // with the first, so the choice it shows must have come from the file.
    TidewellApp restarted("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                          under_test.preferences_path});
    EXPECT_EQ(text_of(restarted.display->widget_currencies_menu),
              "Every currency the widget lists");
    start_and_wait(restarted);
    EXPECT_EQ(drive(restarted).rows()->size(), 3u);

    pick(restarted.display->widget_currencies_menu, "The eight majors");
    EXPECT_EQ(kept("fetch/widget_currencies"), "majors");
    start_and_wait(restarted);
    // ASSERT rather than EXPECT, since the next line reads row 0.
    ASSERT_EQ(drive(restarted).rows()->size(), 1u);
    EXPECT_EQ(drive(restarted).rows()->at(0).currency, "USD");
}

TEST_F(WidgetChoices, TheZoneGoesIntoTheAddressAndTheRowsCarryItsIanaZone) {
    under_test.service.set_widget_page(mixed_currencies_page());
    // Typed, as a Windows name or an IANA zone; anything else keeps the choice.
    const std::pair<const char*, const std::string&> typed[] = {
        {"india standard time", INDIA_LABEL},
        {"Mars/Olympus", INDIA_LABEL},
        {"Tokyo Standard Time", TOKYO_LABEL},
        {" Asia/Kolkata", INDIA_LABEL},
        {"", INDIA_LABEL},
    };
    // The entries run in order, each starting from the choice the last one left. "Mars/Olympus"
    // must leave India standing, and Tokyo comes between so that " Asia/Kolkata" has something to
    // change. That entry also shows that a leading space is ignored and that the newer IANA name
    // leads to the Asia/Calcutta entry.
    for (const auto& [text, label] : typed) {
        type(window.display->widget_time_zone_menu, text);
        EXPECT_EQ(text_of(window.display->widget_time_zone_menu), label) << text;
    }
    // What is kept is the Windows name, neither the menu's full label nor the IANA zone.
    EXPECT_EQ(kept("fetch/widget_time_zone"), "India Standard Time");
    EXPECT_TRUE(under_test.service.requested_pages().empty()) << "a choice fetches nothing";

    under_test.fetch_and_wait();
    EXPECT_NE(last_address().find("&timezone=India%20Standard%20Time&"), std::string::npos)
        << last_address();
    // Only the USD row is left, as the currencies are still the eight majors.
    ASSERT_EQ(drive(window).rows()->size(), 1u);
    EXPECT_EQ(drive(window).rows()->at(0).time_zone, "Asia/Calcutta");
    EXPECT_EQ(window.display->time_zone_label->text().toStdString(), "Times in Asia/Calcutta (UTC+05:30)");
    EXPECT_EQ(under_test.column("Time"), Column{"08:30"});
    // 08:30 in India is 03:00 UTC.
    type(window.display->show_times_in_menu, "UTC");
    EXPECT_EQ(under_test.column("Time"), Column{"03:00"});
    // Back to the widget's own days: under UTC, "Today" would be UTC's 10 March, which Tokyo's
    // 08:30 on the 10th is not.
    type(window.display->show_times_in_menu, "As published");

    // The search finds a zone by any part of its entry.
    QCompleter* search = window.display->widget_time_zone_menu->completer();
    search->setCompletionPrefix("asia/tok");
    ASSERT_EQ(search->completionCount(), 1);
    // No popup is open to click in, so the signal is sent by hand with the single match as its
    // text.
    emit search->activated(search->currentCompletion());
    EXPECT_EQ(text_of(window.display->widget_time_zone_menu), TOKYO_LABEL);
    under_test.fetch_and_wait();
    EXPECT_NE(last_address().find("&timezone=Tokyo%20Standard%20Time&"), std::string::npos)
        << last_address();
    EXPECT_EQ(drive(window).rows()->at(0).time_zone, "Asia/Tokyo");

    TidewellApp restarted("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                          under_test.preferences_path});
    EXPECT_EQ(text_of(restarted.display->widget_time_zone_menu), TOKYO_LABEL);
}

// A cancelled fetch leaves its clients to the abandoned worker; the next fetch's fresh clients
// must still be told the choices.
TEST_F(WidgetChoices, AfterACancelledFetchTheNextOneStillAsksForTheChoices) {
    under_test.service.set_widget_page(mixed_currencies_page());
    pick(window.display->widget_currencies_menu, "Every currency the widget lists");
    type(window.display->widget_time_zone_menu, "India Standard Time");
    // The service is held before the fetch starts and released only after the cancel, so that the
    // fetch is still under way when cancel() is called.
    under_test.service.hold();
    drive(window).press_fetch();
    ASSERT_TRUE(drive(window).fetching());
    window.fetch_controls->cancel();
    under_test.service.release();

    under_test.fetch_and_wait();
    EXPECT_NE(last_address().find("&timezone=India%20Standard%20Time&"), std::string::npos)
        << last_address();
    // Three rows show that the currency choice reached the new clients; with the default there
    // would be one.
    EXPECT_EQ(drive(window).rows()->size(), 3u);
}

TEST_F(WidgetChoices, KeptValuesThisProgramDoesNotOfferFallBackToTheDefaults) {
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the next window reads it. "all" is no kept value: the currency test shows that the
    // words are "every" and "majors".
    std::ofstream(under_test.preferences_path)
        << "[fetch]\nwidget_currencies=all\nwidget_time_zone=Mars Standard Time\n";
    TidewellApp restarted("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                          under_test.preferences_path});
    EXPECT_EQ(text_of(restarted.display->widget_currencies_menu), "The eight majors");
    EXPECT_EQ(text_of(restarted.display->widget_time_zone_menu), EASTERN_LABEL);
    // The fallback is not silent: the status line has to name both keys.
    const std::string status = status_text(restarted);
    for (const char* key : {"fetch/widget_currencies", "fetch/widget_time_zone"}) {
        EXPECT_NE(status.find(key), std::string::npos) << key << ": " << status;
    }
}

// The widget's volatility column is the rows' impact, so the High filter keeps level 3.
TEST_F(WidgetChoices, TheHighImpactFilterKeepsTheWidgetRowsOfVolatilityThree) {
    under_test.service.set_widget_page(rated_widget_page({
        {{"Tuesday, Mar 10", "08:30", "United States", "USD", "CPI", "", "", ""}, "3"},
        {{"", "09:00", "Euro Zone", "EUR", "ZEW", "", "", ""}, "2"},
        {{"", "10:00", "United Kingdom", "GBP", "BRC Prices", "", "", ""}, "1"},
        {{"", "", "Japan", "JPY", "Holiday", "", "", ""}, ""},
        {{"", "14:30", "United States", "USD", "Payrolls", "", "", ""}, "3"},
    }));
    under_test.fetch_and_wait();
    // All five rows must load first, the holiday without time or rating included, so that the
    // smaller count below is the filter's doing.
    ASSERT_EQ(drive(window).rows()->size(), 5u) << status_text(window);
    // A click toggles a box. These levels start ticked, so one click each switches them off and
    // leaves High.
    for (const std::string_view level :
         {std::string_view("Medium"), std::string_view("Low"), std::string_view("Non-Economic"),
          window::FilterPanel::NOT_RATED}) {
        // The pointer is checked before the click, so a level without a box fails the test instead
        // of crashing it.
        ASSERT_NE(window.results_view->filter_panel->impact_box(level), nullptr) << level;
        window.results_view->filter_panel->impact_box(level)->click();
    }
    EXPECT_EQ(under_test.column("Event"), (Column{"CPI", "Payrolls"}));
    // The total counts the loaded rows, not the ones that pass the filter.
    EXPECT_EQ(drive(window).count(), "Showing 2 of 5 events");
}

} // namespace
} // namespace tidewell::test
