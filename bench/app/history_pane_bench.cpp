// Opening an indicator's history pane as the window does: the pane shown at once, its newest
// releases read on a worker thread from the archive, then the list, the chart of actual against
// consensus and the figures built, and the pane painted once. Target: 100 ms, whatever the
// archive holds. Arguments: the indicator's releases (200, and 1,000,000 in an archive built once
// in a temporary folder). Run with --benchmark_repetitions=N for the median.
#include "app/core/history/history_slice.hpp"
#include "app/window/history/history_pane.hpp"
#include "bench_folder.hpp"
#include "big_archives.hpp"
#include "offscreen_application.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace tidewell;

using bench::application;
using bench::BenchFolder;

// The archive of an indicator with `releases` releases (claims_release), made at its first use.
const fs::path& archive_of(std::size_t releases) {
    static std::map<std::size_t, BenchFolder> folders;
    static std::map<std::size_t, fs::path> files;
    if (!files.contains(releases)) {
        const fs::path file = folders[releases].path() / history::HISTORY_FILE_NAME;
        bench::write_big_archive(file, releases, bench::claims_release);
        files[releases] = file;
    }
    return files[releases];
}

void BM_OpenHistoryPane(benchmark::State& state) {
    application();
    const auto releases = static_cast<std::size_t>(state.range(0));
    const fs::path& file = archive_of(releases);
    const EventRow row = bench::claims_release(releases - 1);
    const sys_seconds now = sys_days{year{2026} / 6 / 1};
    for (auto _ : state) {
        auto* pane = new window::HistoryPane(
            nullptr, "Initial Jobless Claims (USD)",
            [file, row](std::size_t count) {
                return history::read_indicator_slice(file, "Forex Factory", row, count);
            },
            now);
        pane->show();
        QElapsedTimer waited;
        waited.start();
        while (pane->loading() && waited.elapsed() < 10'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!pane->list) {
            state.SkipWithError("no releases listed");
            delete pane;
            break;
        }
        const QPixmap painted = pane->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        delete pane;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenHistoryPane)
    ->Arg(200)
    ->Arg(static_cast<int64_t>(bench::BIG))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
