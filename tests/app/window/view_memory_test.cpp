// The window remembers its view, keeps the last fetch, refreshes on its own and marks the next
// release. Run with TZ=UTC, so the pinned local clock and the instants agree.
#include "app/core/files/settings_store.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/fetch/fetch_cache_file.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "restartable_window.hpp"
#include "window_fixture.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tidewell::test {
namespace {

// Changes each remembered choice in one window, closes it and checks a second window that reads
// the same files.
TEST_F(RememberedView, ChoicesComeBackAfterARestart) {
    TidewellApp& first = app.open();
    pick(first.display->show_times_in_menu, "Asia/Tokyo (UTC+09:00)");
    first.resize(1010, 640);
    drive(first).pick_source("Forex Factory");
    // Choosing another source is followed by a fetch, which is waited for before the other choices
    // are made.
    ASSERT_TRUE(drive(first).wait_for_fetch());
    drive(first).pick_time_frame("Specific dates");
    // The two dates are written in different forms on purpose of the check below: each must come
    // back as it was typed, not in a common form.
    drive(first).set_dates("2026-03-02", "03/20/2026");
    drive(first).click_heading("Event");
    // The second click makes the order descending, so both the column and the direction differ
    // from the defaults.
    drive(first).click_heading("Event");
    pick(first.scheduler->refresh_menu, "Every 15 minutes");
    drive(first).table()->horizontalHeader()->resizeSection(window::table_column("Country"),
                                                            222); // as a drag would
    first.results_view->filter_panel->impact_box("Low")->click();
    first.results_view->filter_panel->impact_box("Not rated")->click();
    // The panel can only switch off a currency it lists, so three are listed before JPY is
    // clicked.
    first.results_view->filter_panel->show_currencies({"EUR", "JPY", "USD"});
    ASSERT_TRUE(first.results_view->filter_panel->click_currency("JPY"));
    // Changes that still wait to be written are saved on closing.
    first.close();

    TidewellApp& second = app.open();
    EXPECT_EQ(second.source_menu->currentText().toStdString(), "Forex Factory");
    EXPECT_EQ(second.timeframe_menu->currentText().toStdString(), "Specific dates");
    EXPECT_TRUE(second.start_entry->isEnabled());
    EXPECT_EQ(second.start_entry->text().toStdString(), "2026-03-02");
    EXPECT_EQ(second.end_entry->text().toStdString(), "03/20/2026");
    EXPECT_EQ(drive(second).sort_key(), "Event");
    EXPECT_TRUE(drive(second).sort_reverse());
    // Besides the stored sort choice, the arrow in the heading must be restored too.
    EXPECT_EQ(drive(second).table()->horizontalHeader()->sortIndicatorSection(),
              window::table_column("Event"));
    EXPECT_EQ(second.scheduler->refresh_menu->currentText().toStdString(), "Every 15 minutes");
    EXPECT_EQ(second.display->show_times_in_menu->currentText().toStdString(),
              "Asia/Tokyo (UTC+09:00)");
    EXPECT_EQ(second.display->_show_times_in.zone, "Asia/Tokyo");
    // The boxes that were not clicked must come back ticked, so only the two switched off are
    // remembered as off.
    for (const char* level : {"High", "Medium", "Non-Economic"}) {
        EXPECT_TRUE(second.results_view->filter_panel->impact_box(level)->isChecked()) << level;
    }
    EXPECT_FALSE(second.results_view->filter_panel->impact_box("Low")->isChecked());
    EXPECT_FALSE(second.results_view->filter_panel->impact_box("Not rated")->isChecked());
    // A currency switched off stays off when rows in it are loaded again.
    second.results_view->filter_panel->show_currencies({"JPY", "USD"});
    EXPECT_EQ(second.results_view->filter_panel->currency_ticked("JPY"), false);
    EXPECT_EQ(second.results_view->filter_panel->currency_ticked("USD"), true);
    // Checked before the next resize, which would replace the restored size.
    EXPECT_EQ(second.size(), QSize(1010, 640));
    second.resize(1300, 700);
    second.show();
    EXPECT_EQ(
        drive(second).table()->horizontalHeader()->sectionSize(window::table_column("Country")),
        222);
    // Only the dragged column has a width of its own; the date column keeps its standard width.
    EXPECT_EQ(drive(second).table()->horizontalHeader()->sectionSize(0), window::COLUMN_WIDTHS[0]);
    // The API key must never end up in the preferences file.
    EXPECT_EQ(read_text(app.preferences_path).find(KEY), std::string::npos);
    // The usual start message also shows that reading the preferences gave no warning.
    EXPECT_EQ(status_text(second), "Saved API key loaded from the app folder.");

    // A size set just before closing is kept too.
    second.resize(1111, 655);
    second.close();
    EXPECT_EQ(app.open().size(), QSize(1111, 655));
}

// Clicks in the table and the filters come in quick runs: the file is written once they stop,
// not at every click (a change still waiting when the window closes is covered above).
TEST_F(RememberedView, TableAndFilterClicksAreSavedOnceTheyStop) {
    struct Case {
        std::string name;
        std::function<void(TidewellApp&)> click;
        // Decides from a freshly read view whether the change has reached the file.
        std::function<bool(const window::SavedView&)> kept;
    };
    // Each entry pairs a click with the trace it must leave. The conditions for the width and the
    // filter compare the whole map or list, so a saved value that was not asked for fails as well.
    const std::vector<Case> cases = {
        {"heading click", [](TidewellApp& window) { window._sort_by("Event"); },
         [](const window::SavedView& view) { return view.sort_key == "Event"; }},
        {"column drag",
         [](TidewellApp& window) {
             window.tree->horizontalHeader()->resizeSection(window::table_column("Country"), 222);
         },
         [](const window::SavedView& view) {
             return view.column_widths == std::map<std::string, int>{{"Country", 222}};
         }},
        {"filter box",
         [](TidewellApp& window) { window.results_view->filter_panel->impact_box("Low")->click(); },
         [](const window::SavedView& view) {
             return view.impacts_off == std::vector<std::string>{"Low"};
         }},
    };
    for (const Case& c : cases) {
        // Each case has its own window and files, so a change saved by one case cannot satisfy the
        // next.
        Restartable fresh;
        TidewellApp& window = fresh.open();
        // A menu choice is written at once.
        pick(window.scheduler->refresh_menu, "At releases");
        // The preferences object reads its file once: each look is a fresh read.
        const auto saved = [&] {
            return window::Preferences(fresh.preferences_path).read_view().view;
        };
        // Shows that the file exists and holds the menu choice before its text is noted for
        // comparison.
        ASSERT_EQ(saved().refresh, "At releases") << c.name;
        const std::string before = read_text(fresh.preferences_path);

        c.click(window);
        // Nothing waits between the click and this read, so a delayed save cannot have run yet; a
        // change here would mean that the click itself wrote the file.
        EXPECT_EQ(read_text(fresh.preferences_path), before) << c.name << ": written at the click";
        // Now the delayed save gets up to three seconds to run, and the file is read anew at each
        // look.
        EXPECT_TRUE(wait_until([&] { return c.kept(saved()); }, seconds(3))) << c.name;
    }
}

TEST_F(RememberedView, DamagedOrUnreadablePreferencesGiveDefaultsAndAWarning) {
    struct Case {
        std::string name;
        // Runs before the window opens, because the preferences are read at the start.
        std::function<void(const std::filesystem::path&)> spoil;
        std::string warning;
    };
    // The first case has a section heading that is never closed and bytes that are no text; the
    // second has a folder where the file should be, so it cannot be read at all.
    const std::vector<Case> cases = {
        {"damaged", [](const auto& file) { write_text(file, "[view\n\x01\xff source=1\n"); },
         "are damaged; the defaults are used."},
        {"a folder", [](const auto& file) { std::filesystem::create_directory(file); },
         "could not be read from"},
    };
    for (const Case& c : cases) {
        Restartable fresh;
        c.spoil(fresh.preferences_path);
        TidewellApp& window = fresh.open();
        const std::string status = status_text(window);
        // Searching backwards from position 0 finds the text only at the very beginning, so this
        // checks how the status starts.
        EXPECT_EQ(status.rfind("Startup warning: Saved preferences", 0), 0u) << c.name << status;
        EXPECT_NE(status.find(c.warning), std::string::npos) << c.name << ": " << status;
        EXPECT_EQ(window.source_menu->currentText().toStdString(), "FX Street") << c.name;
        EXPECT_EQ(window.timeframe_menu->currentText().toStdString(), "Today") << c.name;
        EXPECT_EQ(window.scheduler->refresh_menu->currentText().toStdString(), "Off") << c.name;
        // "_date" is the key of the initial date order.
        EXPECT_EQ(drive(window).sort_key(), "_date") << c.name;
    }

    // A damaged file is replaced by the next change.
    Restartable damaged;
    write_text(damaged.preferences_path, "[view\n\x01\xff source=1\n");
    pick(damaged.open().scheduler->refresh_menu, "At releases");
    // A new window reads the file just written; the status checked next carries no warning, so the
    // damage is gone.
    EXPECT_EQ(damaged.open().scheduler->refresh_menu->currentText().toStdString(), "At releases");
    EXPECT_EQ(status_text(*damaged.window), "Saved API key loaded from the app folder.");
}

TEST_F(RememberedView, AValueThisProgramDoesNotWriteFallsBackAlone) {
    // Mixes values the program accepts with ones it does not. The accepted ones are the source,
    // the refresh choice, the width 200 for Country and the currency JPY; each of the others must
    // fall back without taking these with it.
    write_text(app.preferences_path, "[view]\nsource=Forex Factory\ntime_frame=Yesterday\n"
                                     "refresh=Every 15 minutes\nsort_descending=maybe\n"
                                     "[column_widths]\nEvent=5\nCountry=200\n"
                                     "[filters]\nimpacts_off=Low,Severe\ncurrencies_off=JPY\n"
                                     "[display]\nshow_times_in=Mars/Olympus\n");
    TidewellApp& window = app.open();
    EXPECT_EQ(window.source_menu->currentText().toStdString(), "Forex Factory");
    EXPECT_EQ(window.timeframe_menu->currentText().toStdString(), "Today");
    EXPECT_EQ(window.scheduler->refresh_menu->currentText().toStdString(), "Every 15 minutes");
    EXPECT_FALSE(drive(window).sort_reverse());
    const std::string status = status_text(window);
    // One unknown name, "Severe", makes the whole list invalid, so "Low" is not switched off
    // either.
    EXPECT_TRUE(window.results_view->filter_panel->impact_box("Low")->isChecked());
    // The box for JPY exists only once the currency is listed, and it then takes the remembered
    // state.
    window.results_view->filter_panel->show_currencies({"JPY"});
    EXPECT_EQ(window.results_view->filter_panel->currency_ticked("JPY"), false);
    // The warning names every rejected value by its group and key.
    for (const char* key : {"view/time_frame", "view/sort_descending", "column_widths/Event",
                            "filters/impacts_off"}) {
        EXPECT_NE(status.find(key), std::string::npos) << key << ": " << status;
    }
    // An accepted width is not mentioned, although it stands in the same group as the rejected
    // one.
    EXPECT_EQ(status.find("Country"), std::string::npos) << status;
    // A zone this ICU does not know is shown as published, without a word.
    EXPECT_EQ(window.display->show_times_in_menu->currentText().toStdString(), "As published");
    EXPECT_EQ(status.find("show_times_in"), std::string::npos) << status;
}

TEST_F(RememberedView, KeptRowsShowWithoutARequest) {
    app.service.set_widget_page(widget_rows());
    TidewellApp& first = app.open();
    app.fetch_and_wait();
    ASSERT_EQ(drive(first).rows()->size(), 2u);
    const auto shown = app.events();
    // This one request is the baseline: the count must still be one at the end of the test.
    ASSERT_EQ(app.service.requested_pages().size(), 1u);
    const std::string cache_text = read_text(app.cache_path);
    // The kept events must not contain the API key.
    EXPECT_EQ(cache_text.find(KEY), std::string::npos);
    const CachedFetch kept = decode_fetch_cache(cache_text);
    EXPECT_EQ(kept.rows, *drive(first).rows());
    // The cache records which view its rows belong to; a relative time frame has no start or end
    // date.
    EXPECT_EQ(kept.view, (FetchedView{"FX Street", "Today", {}, {}}));
    // The moment of the fetch is stored too, and the age shown after a restart is worked out from
    // it.
    EXPECT_EQ(kept.fetched_at, utc(10, 42));

    // From 10:42 to 13:50 is 3 hours and 8 minutes, which is shown as whole hours.
    pin(at(13, 50));
    TidewellApp& second = app.open();
    EXPECT_EQ(status_text(second),
              "Showing events fetched at 10:42 (3 hours ago). Press F5 to refresh.");
    EXPECT_EQ(app.events(), shown);
    EXPECT_EQ(drive(second).count(), "Showing 2 of 2 events");
    // The condition is never true, so this simply lets 300 milliseconds pass, in which an unwanted
    // request would show up.
    wait_until([] { return false; }, milliseconds(300));
    EXPECT_EQ(app.service.requested_pages().size(), 1u);

    // Another view, or the same relative view on another day, starts empty and asks nothing.
    second.close();
    // Changes the remembered source, so the cached rows no longer belong to the view the window
    // starts with.
    write_text(app.preferences_path, "[view]\nsource=Forex Factory\n");
    TidewellApp& other_view = app.open();
    EXPECT_TRUE(drive(other_view).rows()->empty());
    EXPECT_EQ(status_text(other_view), "Saved API key loaded from the app folder.");
    // Restores the source the cache was made for, so that only the day differs in the next start.
    write_text(app.preferences_path, "[view]\nsource=FX Street\n");
    // At 00:05 the rows are less than 14 hours old, but "Today" now means another day. What counts
    // is the day and not the age.
    pin(at(0, 5) + days{1});
    TidewellApp& next_day = app.open();
    EXPECT_TRUE(drive(next_day).rows()->empty());
    EXPECT_EQ(status_text(next_day), "Saved API key loaded from the app folder.");
    wait_until([] { return false; }, milliseconds(300));
    EXPECT_EQ(app.service.requested_pages().size(), 1u);
}

TEST_F(RememberedView, DamagedOrForeignCacheIsIgnoredWithAWarning) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> spoil;
        std::string warning;
    };
    // Three ways to spoil a good cache: half of the text, which is no longer JSON, a format number
    // the program does not know, and a folder in the file's place.
    const std::vector<Case> cases = {
        {"cut",
         [](const auto& file) {
             const std::string text = read_text(file);
             write_text(file, text.substr(0, text.size() / 2));
         },
         "Startup warning: Saved events were not shown: the saved events are damaged (not JSON) "
         "in "},
        {"another version",
         [](const auto& file) {
             std::string text = read_text(file);
             // The text looked for is 12 characters long and must be in the file: the position
             // found is used without a check, and `replace` throws if it is past the end.
             text.replace(text.find("\"version\": 1"), 12, "\"version\": 7");
             write_text(file, text);
         },
         "Startup warning: Saved events were not shown: the saved events were written by another "
         "version (format 7) in "},
        {"a folder",
         [](const auto& file) {
             // The file has to go first, since a folder cannot be created under a name that is in
             // use.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         "Startup warning: Saved events were not shown: the saved events in "},
    };
    for (const Case& c : cases) {
        Restartable fresh;
        // Starts from a valid cache for the default view. Without the damage its row would be
        // shown, so an empty table is the result of the damage alone.
        window::write_fetch_cache(
            fresh.cache_path,
            CachedFetch{{"FX Street", "Today", {}, {}}, utc(9, 0), {zoned("11:00", "GDP")}});
        c.spoil(fresh.cache_path);
        TidewellApp& window = fresh.open();
        // Only the beginning is compared, because the rest of the message depends on the case's
        // own file path.
        EXPECT_EQ(status_text(window).rfind(c.warning, 0), 0u)
            << c.name << ": " << status_text(window);
        EXPECT_TRUE(drive(window).rows()->empty()) << c.name;
        // A cache that cannot be used does not cause a fetch of its own.
        EXPECT_TRUE(fresh.service.requested_pages().empty()) << c.name;
    }
}

TEST_F(RememberedView, EachRefreshModeFetchesWhenDueAndNoMore) {
    app.service.set_widget_page(widget_rows());
    pin(at(10, 0));
    TidewellApp& window = app.open();
    // `isVisibleTo` tells whether the label would be seen if the window were shown, so the window
    // can stay hidden in this test.
    EXPECT_FALSE(window.scheduler->next_refresh_label->isVisibleTo(&window));
    app.fetch_and_wait();
    // Five minutes after the fetch at 10:00 gives 10:05.
    pick(window.scheduler->refresh_menu, "Every 5 minutes");
    EXPECT_TRUE(window.scheduler->next_refresh_label->isVisibleTo(&window));
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:05");

    // One second before the time is still too early. The test moves the clock and calls `tick()`
    // itself, so no real waiting is needed.
    pin(at(10, 4, 59));
    window.scheduler->tick();
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_EQ(app.service.requested_pages().size(), 1u);
    pin(at(10, 5));
    app.tick_until_fetched();
    EXPECT_EQ(app.service.requested_pages().size(), 2u);
    EXPECT_EQ(status_text(window), "Loaded 2 events from FX Street.");
    // The next time is counted from the refresh at 10:05.
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:10");
    // A second tick at the same moment must not fetch again, since the next refresh has already
    // moved to 10:10.
    window.scheduler->tick();
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_EQ(app.service.requested_pages().size(), 2u);

    // The new interval takes effect at once: 10:05 and 60 minutes give 11:05.
    pick(window.scheduler->refresh_menu, "Every 60 minutes");
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 11:05");
    pick(window.scheduler->refresh_menu, "Off");
    EXPECT_FALSE(window.scheduler->next_refresh_label->isVisibleTo(&window));
    // Well past the 11:05 shown before, so a refresh time that outlived "Off" would cause a
    // request here.
    pin(at(12, 0));
    window.scheduler->tick();
    EXPECT_EQ(app.service.requested_pages().size(), 2u);
}

TEST_F(RememberedView, AtReleasesFetchesAMinuteAfterTheOpenReleases) {
    app.service.set_widget_page(widget_rows());
    pin(at(9, 30));
    // Written before the window opens, so the mode is already active when the cached rows are
    // loaded.
    write_text(app.preferences_path, "[view]\nrefresh=At releases\n");
    // Only the two releases at 10:00 are open. PPI already has an actual value, and the row at
    // 10:20 has no zone, so its moment is not known.
    TidewellApp& window =
        app.open_on_cache({zoned("10:00", "CPI"), zoned("10:00", "Core CPI"),
                           zoned("09:45", "PPI", "0.2%"), zoned("10:20", "Zone unknown", "", "")},
                          utc(9, 0));
    // The refresh comes one minute after the release; both releases at 10:00 share it.
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:01");
    // One second before the refresh: the release itself has passed, but nothing may be requested
    // yet.
    pin(at(10, 0, 59));
    window.scheduler->tick();
    EXPECT_TRUE(app.service.requested_pages().empty());
    pin(at(10, 1));
    app.tick_until_fetched();
    EXPECT_EQ(app.service.requested_pages().size(), 1u);
    // The fetched widget rows are in the widget's zone, New York (UTC-4 after 8 March): the one
    // without an actual value, at 15:00 there, is the next to wait for.
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 19:01");
    // 10:30 is long before the 19:01 shown now, so this tick must not fetch.
    pin(at(10, 30));
    window.scheduler->tick();
    EXPECT_EQ(app.service.requested_pages().size(), 1u);
}

TEST_F(RememberedView, FailedAutomaticRefreshKeepsTheRows) {
    pin(at(10, 0));
    write_text(app.preferences_path, "[view]\nrefresh=Every 5 minutes\n");
    // The first address refuses connections, so each fetch of this window fails.
    const base::Endpoints refused{refused_base_url(), SITE_BASE, WIDGET_BASE};
    TidewellApp& window = app.open_on_cache({zoned("11:00", "GDP"), zoned("12:00", "Retail Sales")},
                                            utc(9, 58), refused);
    ASSERT_EQ(app.events(), (std::vector<std::string>{"GDP", "Retail Sales"}));
    // Counted from the start, which sends no request, not from the older fetch.
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:05");
    // Half a minute past the due time: the refresh is still made, and the message gives its time
    // to the minute.
    pin(at(10, 5, 30));
    app.tick_until_fetched();
    const std::string status = status_text(window);
    EXPECT_EQ(status.rfind("Refresh failed at 10:05: ", 0), 0u) << status;
    // Some reason must follow the time; its wording is not checked, as it can differ between
    // systems.
    EXPECT_GT(status.size(), std::string("Refresh failed at 10:05: ").size());
    EXPECT_EQ(colour_name(text_colour(window.status_label)), "#ff7777");
    EXPECT_EQ(app.events(), (std::vector<std::string>{"GDP", "Retail Sales"}));
    // A failed refresh counts like a successful one: the next try comes an interval later and not
    // at the next tick.
    EXPECT_EQ(window.scheduler->next_refresh_label->text().toStdString(), "Next refresh 10:10");
    // The button is usable again after the failure, which the manual fetch below needs.
    EXPECT_TRUE(window.fetch_button->isEnabled());

    // A manual fetch that fails still empties the table.
    app.fetch_and_wait();
    EXPECT_EQ(status_text(window).rfind("Fetch failed: ", 0), 0u) << status_text(window);
    EXPECT_TRUE(app.events().empty());
}

TEST_F(RememberedView, NextReleaseMarkAndTextFollowTheClock) {
    pin(at(9, 30));
    TidewellApp& window =
        app.open_on_cache({zoned("11:00", "Retail Sales"), zoned("09:00", "Past without actual"),
                           zoned("10:15", "No zone", "", ""),
                           zoned("8:30am", "Non-Farm Employment Change", "", "America/New_York"),
                           zoned("10:00", "CPI")},
                          utc(9, 0));
    // At 9:30 the first release ahead is CPI at 10:00. The row at 09:00 has passed, even though it
    // has no actual value, and the one without a zone is left out.
    EXPECT_EQ(app.marked(), (std::vector<std::string>{"CPI"}));
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(),
              "Next: USD CPI in 30 min");

    // At exactly 10:00 CPI no longer counts as ahead. The row at 10:15 has no zone, so the mark
    // goes on to Retail Sales at 11:00.
    pin(at(10, 0));
    window.scheduler->tick();
    EXPECT_EQ(app.marked(), (std::vector<std::string>{"Retail Sales"}));
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(),
              "Next: USD Retail Sales in 1 h");
    // 8:30am in New York is 12:30 UTC, 72 and a half minutes from here. The minutes are rounded
    // up, so the text says 1 h 13 min.
    pin(at(11, 17, 30));
    window.scheduler->tick();
    EXPECT_EQ(app.marked(), (std::vector<std::string>{"Non-Farm Employment Change"}));
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(),
              "Next: USD Non-Farm Employment Change in 1 h 13 min");
    // Sorting and searching keep the mark on its row.
    drive(window).click_heading("Event");
    drive(window).type_search("employment");
    EXPECT_EQ(app.marked(), (std::vector<std::string>{"Non-Farm Employment Change"}));
    // All rows are shown again, so the missing mark checked next cannot be an effect of the
    // search.
    drive(window).type_search("");
    // The moment of the last release: nothing lies ahead, so the mark and the text both disappear.
    pin(at(12, 30));
    window.scheduler->tick();
    EXPECT_TRUE(app.marked().empty());
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "");
}

TEST_F(RememberedView, RowsWithoutAZoneAreNeverMarked) {
    pin(at(9, 0));
    // Both times are later than the pinned 9:00, so only the missing zone keeps these rows from
    // being marked.
    TidewellApp& window = app.open_on_cache(
        {zoned("10:00", "CPI", "", ""), zoned("11:00", "GDP", "", "")}, utc(8, 59));
    EXPECT_TRUE(app.marked().empty());
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "");
}

// A view as the window wrote it while the menus' choices were kept as their labels, and the same
// view with those choices kept as keys; a file written since the surprise choices were added
// has them too, at their defaults.
std::string saved_view_file(const std::string& refresh, const std::string& source,
                            const std::string& time_frame, bool surprise_choices = false) {
    // The text is compared byte for byte with a saved file, so the groups, the keys in
    // alphabetical order and the blank lines between groups must be just as the program writes
    // them. The added surprise choices therefore stand at their places in that order and not at
    // the end.
    return "[column_widths]\nCountry=222\n\n"
           "[display]\nclock_format=24h\nshow_times_in=Asia/Tokyo\n\n"
           "[fetch]\nwidget_currencies=every\nwidget_time_zone=Tokyo Standard Time\n\n"
           "[filters]\ncurrencies_known=\"JPY,USD\"\ncurrencies_off=JPY\n"
           "impacts_off=\"Low,Not rated\"\nnew_currencies=shown\n" +
           std::string(surprise_choices ? "surprise_threshold=1.0\nsurprises_only=false\n" : "") +
           "\n[view]\nend_date=03/20/2026\nrefresh=" + refresh +
           "\nsort_column=Event\nsort_descending=true\nsource=" + source +
           "\nstart_date=2026-03-02\n" + (surprise_choices ? "surprise_column=false\n" : "") +
           "time_frame=" + time_frame + "\n\n[window]\ngeometry=@ByteArray(abc)\n";
}

TEST(SavedViewFile, AFileOfMenuLabelsGivesTheSameViewAndTheNextSaveWritesKeys) {
    const TempFolder folder;
    const std::filesystem::path labels_file = folder.path() / "labels.ini";
    const std::filesystem::path keys_file = folder.path() / "keys.ini";
    // The two texts differ only in the three menu choices, so any difference between the views
    // read from them comes from those.
    const std::string of_labels =
        saved_view_file("Every 15 minutes", "Forex Factory", "Specific dates");
    const std::string of_keys = saved_view_file("every_15_minutes", "forex_factory", "specific");
    write_text(labels_file, of_labels);
    write_text(keys_file, of_keys);

    // Kept as a named object, because the same one later writes the view back.
    window::Preferences from_labels(labels_file);
    const window::PreferencesRead read = from_labels.read_view();
    // The warning is read for the message only if this check fails, and then there is one, so an
    // empty value is never dereferenced.
    EXPECT_FALSE(read.warning) << *read.warning;
    // In memory a choice is its label, whichever form the file uses; the keys exist only in the
    // file.
    EXPECT_EQ(read.view.source, "Forex Factory");
    EXPECT_EQ(read.view.timeframe, "Specific dates");
    EXPECT_EQ(read.view.refresh, "Every 15 minutes");
    EXPECT_EQ(read.view.column_widths, (std::map<std::string, int>{{"Country", 222}}));
    EXPECT_EQ(read.view.impacts_off, (std::vector<std::string>{"Low", "Not rated"}));
    EXPECT_EQ(read.view.clock_format, ClockFormat::twenty_four_hour);
    // A separate object reads the second file, and the views are then compared as a whole,
    // including the fields not checked one by one above.
    const window::PreferencesRead from_keys = window::Preferences(keys_file).read_view();
    EXPECT_FALSE(from_keys.warning) << *from_keys.warning;
    EXPECT_EQ(read.view, from_keys.view);

    // Reading leaves the file alone; the next save writes the keys and every other byte as it
    // was, with the choices added since.
    EXPECT_EQ(read_text(labels_file), of_labels);
    // An empty result means that the save succeeded; otherwise it holds a message.
    ASSERT_EQ(from_labels.write_view(read.view), std::nullopt);
    // The three labels have become keys and the surprise choices have been added; all the rest,
    // such as the window geometry, must be unchanged.
    EXPECT_EQ(read_text(labels_file),
              saved_view_file("every_15_minutes", "forex_factory", "specific", true));
}

TEST(SavedViewFile, EachMenuEntryIsKeptByItsKeyAndItsLabelStillReads) {
    struct Menu {
        std::string name; // in the group "view"
        // Points to the field of the view that this menu sets, so one loop can check all three
        // menus.
        std::string window::SavedView::*choice;
        std::vector<std::pair<std::string, std::string>> labels_and_keys;
    };
    const std::vector<Menu> menus = {
        {"source",
         &window::SavedView::source,
         {{"FX Street", "fx_street"}, {"Forex Factory", "forex_factory"}, {"Both", "both"}}},
        {"time_frame",
         &window::SavedView::timeframe,
         {{"Today", "today"},
          {"This week", "week"},
          {"This month", "month"},
          {"Specific dates", "specific"}}},
        {"refresh",
         &window::SavedView::refresh,
         {{"Off", "off"},
          {"Every 5 minutes", "every_5_minutes"},
          {"Every 15 minutes", "every_15_minutes"},
          {"Every 60 minutes", "every_60_minutes"},
          {"At releases", "at_releases"}}},
    };
    const TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.ini";
    for (const Menu& menu : menus) {
        for (const auto& [label, key] : menu.labels_and_keys) {
            const std::string what = menu.name + " " + label;
            // The file holds this one value and is overwritten for each entry, so nothing from the
            // round before can help a later one to pass.
            write_text(file, "[view]\n" + menu.name + "=" + label + "\n");
            window::Preferences preferences(file);
            const window::PreferencesRead read = preferences.read_view();
            EXPECT_EQ(read.view.*menu.choice, label) << what;
            EXPECT_FALSE(read.warning) << what;

            ASSERT_EQ(preferences.write_view(read.view), std::nullopt) << what;
            const std::string saved = read_text(file);
            // The line breaks on both sides make sure that the whole line matches, and not just
            // the start of a longer value.
            EXPECT_NE(saved.find("\n" + menu.name + "=" + key + "\n"), std::string::npos)
                << what << ":\n"
                << saved;
            // A new object has to read the saved file, since the first one would answer from what
            // it already holds. This closes the circle: label in the file, key in the file, and
            // the same label in the view.
            const window::PreferencesRead again = window::Preferences(file).read_view();
            EXPECT_EQ(again.view.*menu.choice, label) << what;
            EXPECT_FALSE(again.warning) << what;
        }
    }
}

} // namespace
} // namespace tidewell::test
