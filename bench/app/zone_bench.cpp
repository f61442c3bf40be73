// Showing loaded rows in another zone: converting every row and writing the zone line, as a
// change of "Show times in" does, for 1,000 rows (a busy month) and 10,000 rows. Target: both
// together within 16 ms at 1,000 rows.
#include "app/core/zones/zone_conversion.hpp"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace tidewell;

std::vector<EventRow> rows_in_new_york(std::size_t count) {
    static const char* const times[] = {"8:30am",  "10:00am", "2:00pm",
                                        "All Day", "7:45pm",  "Tentative"};
    std::mt19937 random(7);
    std::vector<EventRow> rows(count);
    for (auto& row : rows) {
        row._date =
            std::chrono::year_month_day{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} +
                                        std::chrono::days{random() % 365}};
        row.date = iso_text(*row._date);
        row.time = times[random() % 6];
        row.event = "Release";
        row.time_zone = "America/New_York";
    }
    return rows;
}

void BM_ShowInZone(benchmark::State& state) {
    const auto rows = rows_in_new_york(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto shown = rows_in_zone(rows, "Asia/Tokyo");
        benchmark::DoNotOptimize(time_zone_caption(shown));
    }
}

} // namespace

BENCHMARK(BM_ShowInZone)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
