// Merging both calendars' rows of a busy span: 2,000 site rows in New York and 2,000 widget
// rows in London, ten currencies over three weeks of weekdays, releases bunched at a few
// minutes of the day; most events on both sides, named each side's way. Target: within 50 ms.
// And a crowd: 5,000 (20,000) rows on each side of one currency at one minute, every name
// alike enough to every other to pass the similarity floor. Target: 5,000 within 2 s.
#include "app/core/fetch/event_merge.hpp"
#include "app/core/zones/zone_conversion.hpp"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <numeric>
#include <random>
#include <string>

namespace {

using namespace tidewell;
using namespace std::chrono;

struct Naming {
    const char* site;
    const char* widget;
};

constexpr std::array<Naming, 14> NAMINGS = {{
    {"CPI m/m", "Consumer Price Index (MoM)"},
    {"CPI y/y", "Consumer Price Index (YoY)"},
    {"Core CPI m/m", "Core Consumer Price Index (MoM)"},
    {"Unemployment Claims", "Initial Jobless Claims"},
    {"Non-Farm Employment Change", "Nonfarm Payrolls"},
    {"Unemployment Rate", "Unemployment Rate"},
    {"Flash Manufacturing PMI", "HCOB Manufacturing PMI"},
    {"German ZEW Economic Sentiment", "ZEW Survey - Economic Sentiment"},
    {"GDP q/q", "Gross Domestic Product (QoQ)"},
    {"Retail Sales m/m", "Retail Sales (MoM)"},
    {"Trade Balance", "Trade Balance"},
    {"PPI m/m", "Producer Price Index (MoM)"},
    {"Employment Change", "Employment Change s.a."},
    {"Crude Oil Inventories", "EIA Crude Oil Stocks Change"},
}};

struct Slot {
    const char* site_time;
    const char* widget_time; // New York time as the widget writes it; empty: no time
};

constexpr std::array<Slot, 6> SLOTS = {{
    {"4:00am", "04:00:00"},
    {"8:30am", "08:30:00"},
    {"10:00am", "10:00:00"},
    {"2:00pm", "14:00:00"},
    {"7:30pm", "19:30:00"},
    {"All Day", ""},
}};

constexpr std::array<const char*, 10> CURRENCIES = {"USD", "EUR", "GBP", "JPY", "AUD",
                                                    "CAD", "CHF", "NZD", "CNY", "SEK"};

struct Sides {
    std::vector<EventRow> site;
    std::vector<EventRow> widget;
};

EventRow row_on(sys_days day, const char* currency, const char* event, const char* time) {
    EventRow row;
    row._date = year_month_day{day};
    row.date = iso_text(*row._date);
    row.currency = currency;
    row.event = event;
    row.time = time;
    row.time_zone = "America/New_York";
    return row;
}

Sides busy_span(std::size_t count) {
    std::mt19937 random(11);
    const sys_days first{2026y / March / 2};
    Sides sides;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t weekday_number = random() % 15;
        const sys_days day = first + days{weekday_number / 5 * 7 + weekday_number % 5};
        const char* currency = CURRENCIES[random() % CURRENCIES.size()];
        const Naming& naming = NAMINGS[random() % NAMINGS.size()];
        const Slot& slot = SLOTS[random() % SLOTS.size()];
        sides.site.push_back(row_on(day, currency, naming.site, slot.site_time));
        // Most events are on both sides; the widget's others are its own.
        const bool shared = random() % 100 < 85;
        const Naming& widget_naming = shared ? naming : NAMINGS[random() % NAMINGS.size()];
        const Slot& widget_slot = shared ? slot : SLOTS[random() % SLOTS.size()];
        EventRow widget = row_on(day, shared ? currency : CURRENCIES[random() % CURRENCIES.size()],
                                 widget_naming.widget, widget_slot.widget_time);
        if (*widget_slot.widget_time == '\0') {
            widget.time = "00:00:00";
            widget.untimed = true;
        }
        sides.widget.push_back(row_in_zone(widget, "Europe/London"));
    }
    return sides;
}

// Site row i is "Regional Business Survey i"; its widget row, "Regional Business Survey
// (District i)", lies anywhere among the widget rows.
Sides alike_crowd(std::size_t count) {
    std::vector<std::size_t> place(count);
    std::iota(place.begin(), place.end(), std::size_t{0});
    std::shuffle(place.begin(), place.end(), std::mt19937(3));
    const sys_days day{2026y / March / 17};
    Sides sides;
    sides.widget.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        sides.site.push_back(
            row_on(day, "USD", ("Regional Business Survey " + number).c_str(), "10:00am"));
        sides.widget[place[i]] = row_on(
            day, "USD", ("Regional Business Survey (District " + number + ")").c_str(), "10:00:00");
    }
    return sides;
}

void merge_and_count(benchmark::State& state, const Sides& sides) {
    std::size_t merged_rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto site = sides.site;
        auto widget = sides.widget;
        state.ResumeTiming();
        const auto merged = merge_sources(std::move(site), std::move(widget));
        merged_rows = merged.size();
        benchmark::DoNotOptimize(merged.data());
    }
    // Rows of both sides taken for one event.
    state.counters["pairs"] =
        static_cast<double>(sides.site.size() + sides.widget.size() - merged_rows);
}

void BM_MergeSources(benchmark::State& state) {
    merge_and_count(state, busy_span(static_cast<std::size_t>(state.range(0))));
}

void BM_MergeAlikeCrowd(benchmark::State& state) {
    merge_and_count(state, alike_crowd(static_cast<std::size_t>(state.range(0))));
}

} // namespace

BENCHMARK(BM_MergeSources)
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_MergeAlikeCrowd)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
