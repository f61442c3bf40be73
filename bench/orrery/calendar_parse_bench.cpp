// The whole parse of a large calendar month page against gumbo's bare parse of the same page.
// Target: BM_ParseSoupData at most 1.5x BM_GumboParse.
#include "calendar_month_page.hpp"
#include "base/console.hpp"
#include "orrery/forex_factory.hpp"
#include "base/html/document.hpp"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// 30 days of 67 events: 2,010 event rows.
const std::string& month_page() {
    // The string is built on the first call and then shared by reference, so the three benchmarks
    // read the same bytes. Each of them calls this before its timed loop, which keeps page
    // generation out of the measurements.
    static const std::string page = tidewell::bench::calendar_month_page(30, 67);
    return page;
}

// The document is created and destroyed in each pass, so the time covers freeing the parsed page
// as well as building it.
void BM_GumboParse(benchmark::State& state) {
    const std::string& page = month_page();
    for (auto _ : state) {
        base::html::Document document(page);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}

void BM_ParseSoupData(benchmark::State& state) {
    const std::string& page = month_page();
    // One client serves all passes and is constructed before the loop, so its set-up is not timed.
    const orrery::ForexFactory client("bench-key", 0, true, base::Endpoints{});
    std::size_t records = 0;
    for (auto _ : state) {
        const base::html::Document document(page);
        const auto parsed = client.parse_soup_data(document);
        records = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    // 30 days times 67 events is 2,010. Another count means rows were lost or added, and the run
    // is then marked as failed. Changing the arguments in month_page means changing this number
    // too.
    if (records != 2010) {
        state.SkipWithError("the generated page did not give 2,010 records");
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}

// Extraction alone, on a document parsed once.
void BM_ExtractOnly(benchmark::State& state) {
    const base::html::Document document(month_page());
    const orrery::ForexFactory client("bench-key", 0, true, base::Endpoints{});
    for (auto _ : state) {
        const auto parsed = client.parse_soup_data(document);
        benchmark::DoNotOptimize(parsed.data());
    }
}

BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSoupData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractOnly)->Unit(benchmark::kMillisecond);

} // namespace

// The sink with the empty callback is created before the benchmarks run and lives until main
// returns, which BENCHMARK_MAIN would leave no place for.
int main(int argc, char** argv) {
    const base::console::ScopedSink quiet([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
