// A window whose files live in one folder, opened again as a new run would, on a clock pinned
// to 10 March 2026; run with TZ=UTC, so the pinned local clock and the instants agree.
#pragma once

#include "app/core/files/settings_store.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/fetch/fetch_cache_file.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QTableView>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace tidewell::test {

using namespace std::chrono;

inline constexpr CalendarDate MARCH_10{year{2026}, month{3}, day{10}};
inline const std::string KEY = "key-view-memory-7731";

inline local_seconds at(int hour, int minute, int second = 0) {
    return local_days{MARCH_10} + hours{hour} + minutes{minute} + seconds{second};
}

inline sys_seconds utc(int hour, int minute, int second = 0) {
    return sys_days{MARCH_10} + hours{hour} + minutes{minute} + seconds{second};
}

inline std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline void pick(QComboBox* menu, const QString& entry) {
    const int index = menu->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

inline std::string widget_rows() {
    return widget_page({
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
         "143K"},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
    });
}

inline EventRow zoned(std::string time, std::string event, std::string actual = {},
                      std::string zone = "UTC") {
    EventRow row;
    row._date = MARCH_10;
    row.date = "2026-03-10";
    row.time = std::move(time);
    row.event = std::move(event);
    row.country = "United States";
    row.currency = "USD";
    row.actual = std::move(actual);
    row.time_zone = std::move(zone);
    row.impact = Impact::high;
    return row;
}

// A window on the stand-in whose files live in one folder, so that it can be closed and opened
// again as a new run would.
struct Restartable {
    Restartable() {
        qt_application();
        _save_api_key(KEY, settings_path);
    }

    TidewellApp& open(const std::string& warnings = {},
                      std::optional<base::Endpoints> endpoints = std::nullopt) {
        window.reset();
        window = std::make_unique<TidewellApp>(
            warnings, WindowSetup{endpoints.value_or(service.endpoints()), settings_path});
        return *window;
    }

    void fetch_and_wait() {
        drive(*window).press_fetch();
        ASSERT_TRUE(drive(*window).wait_for_fetch());
    }

    void tick_until_fetched() {
        window->scheduler->tick();
        ASSERT_TRUE(drive(*window).wait_for_fetch());
    }

    // Opens the window on rows kept from a fetch of FX Street "Today" at `fetched`.
    TidewellApp& open_on_cache(const std::vector<EventRow>& rows, sys_seconds fetched,
                               std::optional<base::Endpoints> endpoints = std::nullopt) {
        window::write_fetch_cache(cache_path,
                                  CachedFetch{{"FX Street", "Today", {}, {}}, fetched, rows});
        return open({}, endpoints);
    }

    std::vector<std::string> events() const {
        std::vector<std::string> names;
        const auto* model = drive(*window).table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.push_back(
                model->index(row, window::table_column("Event")).data().toString().toStdString());
        }
        return names;
    }

    // Event names of the rows drawn with the next-release background.
    std::vector<std::string> marked() const {
        std::vector<std::string> names;
        const auto* model = drive(*window).table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            bool all = true;
            bool any = false;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QVariant background = model->index(row, column).data(Qt::BackgroundRole);
                const bool on = background.isValid() &&
                                background.value<QColor>() == window::NEXT_RELEASE_BACKGROUND;
                all = all && on;
                any = any || on;
            }
            EXPECT_EQ(all, any) << "row " << row << " is marked in part";
            if (all) {
                names.push_back(model->index(row, window::table_column("Event"))
                                    .data()
                                    .toString()
                                    .toStdString());
            }
        }
        return names;
    }

    TempFolder folder;
    ScrapingService service;
    std::filesystem::path settings_path = folder.path() / "settings.json";
    std::filesystem::path preferences_path = folder.path() / "preferences.ini";
    std::filesystem::path cache_path = folder.path() / "last_fetch.json";
    std::unique_ptr<TidewellApp> window;
};

class RememberedView : public ::testing::Test {
protected:
    std::optional<base::clock::ScopedFixedTime> pinned{std::in_place, at(10, 42)};
    Restartable app;

    void pin(local_seconds moment) {
        pinned.reset();
        pinned.emplace(moment);
    }
};

} // namespace tidewell::test
