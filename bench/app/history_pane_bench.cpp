// Opening an indicator's history pane as the window does: its 200 releases read from the
// archive, the list, the chart of actual against consensus and the figures built, the pane
// shown and painted once. Target: 100 ms. Run with --benchmark_repetitions=N for the median.
#include "app/core/history_archive.hpp"
#include "app/window/history_pane.hpp"
#include "bench_folder.hpp"
#include "offscreen_application.hpp"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace tidewell;

using bench::application;
using bench::BenchFolder;

constexpr int RELEASES = 200;

// 200 monthly releases of one indicator with actual, consensus and previous values, the last
// one still to come.
EventRow payrolls(int n) {
    const year_month_day day{sys_days{year{2010} / 1 / 8} + days{30 * n}};
    EventRow row;
    row._date = day;
    row.date = iso_text(day);
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    row.event = "Non-Farm Employment Change";
    row.currency = "USD";
    row.indicator_id = "6171";
    const int actual = 100 + (n * 37) % 200;
    const int consensus = 150 + (n * 11) % 60;
    if (n + 1 < RELEASES) {
        row.actual = std::to_string(actual) + "000";
        row.published_actual = std::to_string(actual) + "K";
        row.outcome = actual > consensus ? "better" : "worse";
    }
    row.consensus = std::to_string(consensus) + "000";
    row.published_consensus = std::to_string(consensus) + "K";
    row.previous = std::to_string(100 + (n * 23) % 200) + "000";
    row.published_previous = std::to_string(100 + (n * 23) % 200) + "K";
    return row;
}

void BM_OpenHistoryPane(benchmark::State& state) {
    application();
    BenchFolder folder;
    const fs::path file = folder.path() / history::HISTORY_FILE_NAME;
    std::vector<EventRow> rows;
    for (int n = 0; n < RELEASES; ++n) {
        rows.push_back(payrolls(n));
    }
    const history::ArchiveReport written = history::archive_fetch(file, "Forex Factory", rows);
    if (!written.written) {
        state.SkipWithError("the archive was not written");
        return;
    }
    const sys_seconds now = sys_days{year{2026} / 6 / 1};
    for (auto _ : state) {
        history::OpenedArchive opened = history::Archive::open_existing(file);
        const auto indicator = opened.archive->indicator_of("Forex Factory", rows.back());
        auto releases =
            opened.archive->releases(indicator->id, history::ReleaseOrder::newest_first);
        if (releases.size() != RELEASES) {
            state.SkipWithError("releases missing");
            break;
        }
        auto* pane = new window::HistoryPane(nullptr, "Non-Farm Employment Change (USD)",
                                             std::move(releases), now);
        pane->show();
        const QPixmap painted = pane->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        delete pane;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenHistoryPane)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
