// One search keystroke (filter, sort, table refresh), one heading click and one impact or
// currency filter change on the main window with 10,000 and 100,000 loaded rows, the same for
// "Surprise" and "Surprises only" on rows with figures, and a fetch listing 20,000 currencies.
// Target: median CPU time <= 8 ms at 100,000 rows for the clicks, the filter changes and the
// keystroke. Run with --benchmark_repetitions=N to see the median.
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/tidewell_app.hpp"
#include "offscreen_application.hpp"
#include "window_driver.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

namespace {

using namespace tidewell;

using bench::application;
using test::drive;

std::vector<EventRow> synthetic_rows(std::size_t count) {
    static const char* const currencies[] = {"USD", "EUR", "GBP", "JPY",
                                             "AUD", "CAD", "CHF", "NZD"};
    static const char* const countries[] = {"United States", "Euro Zone",  "United Kingdom",
                                            "Japan",         "Australia",  "Canada",
                                            "Switzerland",   "New Zealand"};
    static const char* const names[] = {"Nonfarm Payrolls", "CPI m/m",           "Retail Sales",
                                        "Trade Balance",    "Unemployment Rate", "GDP q/q",
                                        "Straße Bauindex",  "Manufacturing PMI"};
    static const char* const impacts[] = {"High", "Medium", "Low", "Non-Economic", ""};
    std::mt19937 random(42);
    std::vector<EventRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        EventRow row;
        const auto pick = random() % 8;
        if (random() % 20 != 0) {
            const std::chrono::year_month_day date{
                std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} +
                std::chrono::days{random() % 365}};
            row._date = date;
            row.date = iso_text(date);
            row.time = std::to_string(random() % 24) + ":30:00";
        }
        row.event = std::string(names[pick]) + " " + std::to_string(i % 97);
        row.country = countries[(pick + i) % 8];
        row.currency = currencies[(pick + i) % 8];
        row.consensus = std::to_string(random() % 200 / 10.0).substr(0, 4) + "%";
        row.previous = std::to_string(random() % 200 / 10.0).substr(0, 4) + "%";
        row.actual = i % 3 == 0 ? "" : std::to_string(random() % 500) + "K";
        row.impact = impact_labelled(impacts[i % 5]);
        row.outcome = i % 4 == 0 ? Outcome::better : (i % 4 == 1 ? Outcome::worse : Outcome::none);
        if (i % 2 == 0) {
            row.published_actual = row.actual.empty() ? "" : row.actual + "B";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::unique_ptr<TidewellApp> loaded_window(std::size_t count) {
    application();
    auto window = std::make_unique<TidewellApp>(
        "", WindowSetup{base::Endpoints{}, std::filesystem::temp_directory_path() /
                                               "tidewell-bench-none" / "settings.json"});
    drive(*window).finish_fetch(synthetic_rows(count));
    return window;
}

void BM_SearchKeystroke(benchmark::State& state) {
    auto window = loaded_window(static_cast<std::size_t>(state.range(0)));
    // Typing "us", then "usd", then back: each write filters, sorts and refreshes the table.
    const std::string texts[] = {"us", "usd"};
    std::size_t next = 0;
    for (auto _ : state) {
        drive(*window).type_search(texts[next++ % 2]);
    }
    state.counters["visible"] = drive(*window).table()->model()->rowCount();
}

void BM_HeadingClick(benchmark::State& state) {
    auto window = loaded_window(static_cast<std::size_t>(state.range(0)));
    const std::string_view columns[] = {"Event", "Date", "Consensus", "Country"};
    std::size_t next = 0;
    for (auto _ : state) {
        drive(*window).click_heading(columns[next++ % 4]);
    }
}

void BM_FilterChange(benchmark::State& state) {
    auto window = loaded_window(static_cast<std::size_t>(state.range(0)));
    // Switching a level and a currency off and on again: each click filters, sorts and
    // refreshes the table.
    window::FilterPanel& panel = *window->results_view->filter_panel;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next++ % 2 == 0) {
            panel.impact_box("Low")->click();
        } else {
            panel.click_currency("EUR");
        }
    }
    state.counters["visible"] = drive(*window).table()->model()->rowCount();
}

// The same with two rows in three measured against their history: a click on "Surprise" and
// another heading, and "Surprises only" switched on and off.
std::unique_ptr<TidewellApp> measured_window(std::size_t count) {
    auto window = loaded_window(count);
    drive(*window).wait_for_surprises();
    std::mt19937 random(7);
    std::vector<std::optional<double>> surprises(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 != 0) {
            surprises[i] = static_cast<double>(random() % 81) / 10.0 - 4.0;
        }
    }
    drive(*window).give_surprises(surprises);
    return window;
}

void BM_SurpriseHeadingClick(benchmark::State& state) {
    auto window = measured_window(static_cast<std::size_t>(state.range(0)));
    const std::string_view columns[] = {"Surprise", "Event"};
    std::size_t next = 0;
    for (auto _ : state) {
        drive(*window).click_heading(columns[next++ % 2]);
    }
}

void BM_SurprisesOnlyChange(benchmark::State& state) {
    auto window = measured_window(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        drive(*window).set_surprises_only(next++ % 2 == 0);
    }
    state.counters["visible"] = drive(*window).table()->model()->rowCount();
}

// Rows in 20,000 currencies, as a hostile page could list: the currency list is filled for a
// fetch and every currency switched on at once. Target: median <= 1 s.
void BM_ManyCurrencies(benchmark::State& state) {
    std::vector<EventRow> rows = synthetic_rows(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].currency = "C" + std::to_string(i);
    }
    auto window = loaded_window(0);
    for (auto _ : state) {
        drive(*window).finish_fetch(rows);
        window->results_view->filter_panel->all_currencies_button->click();
    }
    state.counters["listed"] =
        static_cast<double>(window->results_view->filter_panel->listed_currencies().size());
}

BENCHMARK(BM_SearchKeystroke)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadingClick)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurpriseHeadingClick)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurprisesOnlyChange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyCurrencies)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
