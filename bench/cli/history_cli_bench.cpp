// tidewell-cli --history of an indicator with 1,000,000 releases (an archive built once in a
// temporary folder), written as CSV and as JSON to an output that keeps nothing. Target: 10 s.
// Its peak memory (target 400 MB) is the whole program's: bench/cli/history_sizes.sh measures it.
#include "bench_folder.hpp"
#include "big_archives.hpp"
#include "cli/cli_options.hpp"
#include "cli/cli_run.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace {

using namespace tidewell;

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

void BM_HistoryOfAMillionReleases(benchmark::State& state) {
    static bench::BenchFolder data;
    static const bool made = [] {
        bench::write_big_archive(data.path() / "Tidewell" / history::HISTORY_FILE_NAME, bench::BIG,
                                 bench::claims_release);
        return true;
    }();
    benchmark::DoNotOptimize(made);
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    cli::CliOptions options;
    options.history = "Initial Jobless Claims";
    options.format = state.range(0) == 0 ? cli::OutputFormat::csv : cli::OutputFormat::json;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        if (cli::run_cli(options, out, err) != 0 || buffer.count == 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        state.counters["bytes"] = static_cast<double>(buffer.count);
    }
}

} // namespace

// 0: CSV, 1: JSON.
BENCHMARK(BM_HistoryOfAMillionReleases)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
