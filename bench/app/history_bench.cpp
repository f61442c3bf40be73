// The history archive. Writing a fetched month of 2,000 rows as a fetch does (open, one
// transaction, close): target 50 ms. Writing a fetch of 14 rows the same way into an archive of
// 1,000,000 indicators (one release each, built once in a temporary folder), and a week's
// fetch into an archive of one indicator with 1,000,000 releases: target 1 s.
// An indicator's history out of an archive of 1,000,000 releases (2,000 indicators of 500
// weekly releases, built once in a temporary folder as 500 fetches of a week): target 20 ms.
#include "app/core/history/history_archive.hpp"
#include "bench_folder.hpp"
#include "big_archives.hpp"

#include <algorithm>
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

using bench::BenchFolder;

const char* const currencies[] = {"USD", "EUR", "GBP", "JPY", "AUD", "CAD", "CHF", "NZD"};

// The release of indicator `n` on `day`, as a calendar-site row with its values.
EventRow release_row(std::size_t n, sys_days day, bool zone_known) {
    EventRow row;
    row._date = year_month_day{day};
    row.date = iso_text(*row._date);
    row.time =
        std::to_string(1 + n % 12) + ":" + (n % 2 == 0 ? "30" : "00") + (n % 3 == 0 ? "pm" : "am");
    row.event = "Indicator " + std::to_string(n) + " m/m";
    row.currency = currencies[n % 8];
    row.indicator_id = n % 4 == 0 ? std::string() : std::to_string(10'000 + n);
    row.time_zone = zone_known ? "America/New_York" : "";
    const auto value = static_cast<int>((day.time_since_epoch().count() * 7 + n) % 90) - 30;
    row.published_actual =
        std::to_string(value / 10) + "." + std::to_string(std::abs(value % 10)) + "%";
    row.published_consensus = "0.2%";
    row.published_previous = "-0.1%";
    row.actual = row.published_actual.substr(0, row.published_actual.size() - 1);
    row.consensus = "0.2";
    row.previous = "-0.1";
    row.impact = Impact::medium;
    row.outcome = value > 2 ? Outcome::better : Outcome::worse;
    return row;
}

// A month of 2,000 rows: the same 100 indicators on each of 20 weekdays, `months` after June
// 2026.
std::vector<EventRow> fetched_month(int months = 0) {
    std::vector<EventRow> rows;
    const year_month month = year{2026} / June + std::chrono::months{months};
    for (sys_days day = sys_days{month / 1}; rows.size() < 2'000; day += days{1}) {
        if (weekday{day} == Saturday || weekday{day} == Sunday) {
            continue;
        }
        for (std::size_t n = 0; n < 100; ++n) {
            rows.push_back(release_row(n, day, n % 5 != 0));
        }
    }
    return rows;
}

// As a fetch writes it (opened, one transaction, closed). Arguments: 0, the first month into a
// new archive; 1, each time the next month, into the archive of the months before; 2, the
// same month again, updating every release.
void BM_WriteFetchedMonth(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    BenchFolder folder;
    const fs::path file = folder.path() / history::HISTORY_FILE_NAME;
    const auto first = fetched_month();
    if (kind == 2) {
        history::archive_fetch(file, "Forex Factory", first);
    }
    int month = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == 0) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                fs::remove(file.string() + suffix);
            }
        }
        const auto rows = kind == 1 ? fetched_month(month++) : first;
        state.ResumeTiming();
        const history::ArchiveReport report = history::archive_fetch(file, "Forex Factory", rows);
        if (!report.written || report.warning) {
            state.SkipWithError("the month was not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2'000);
}

constexpr std::size_t INDICATORS = 2'000;
constexpr std::size_t WEEKS = 500;

// The big archive, made at its first use and kept until the program ends.
const fs::path& big_archive() {
    static BenchFolder folder;
    static const fs::path file = [] {
        const fs::path path = folder.path() / history::HISTORY_FILE_NAME;
        history::OpenedArchive opened = history::Archive::open(path);
        const sys_days first = sys_days{year{2017} / 1 / 2};
        std::vector<EventRow> week;
        for (std::size_t w = 0; w < WEEKS; ++w) {
            week.clear();
            for (std::size_t n = 0; n < INDICATORS; ++n) {
                week.push_back(release_row(n, first + days{7 * w + n % 5}, n % 5 != 0));
            }
            opened.archive->write_fetch("Forex Factory", week);
        }
        if (opened.archive->release_count() != static_cast<std::int64_t>(INDICATORS * WEEKS)) {
            throw std::runtime_error("the big archive is not complete");
        }
        return path;
    }();
    return file;
}

// Arguments: whether the archive is opened for each look-up (as tidewell-cli does) or stays
// open (as a window pane would keep it), and the releases asked for (0: all, oldest first;
// otherwise that many, newest first).
void BM_IndicatorHistory(benchmark::State& state) {
    const fs::path& file = big_archive();
    const bool open_each_time = state.range(0) == 1;
    const auto limit = static_cast<std::size_t>(state.range(1));
    std::optional<history::Archive> kept;
    if (!open_each_time) {
        kept = std::move(history::Archive::open_existing(file).archive);
    }
    std::size_t n = 7;
    for (auto _ : state) {
        std::optional<history::Archive> opened;
        if (open_each_time) {
            opened = std::move(history::Archive::open_existing(file).archive);
        }
        history::Archive& archive = open_each_time ? *opened : *kept;
        n = (n * 31 + 17) % INDICATORS;
        const auto found = archive.find_indicators({"indicator " + std::to_string(n) + " M/M"});
        if (found.size() != 1) {
            state.SkipWithError("no indicator");
            break;
        }
        const auto releases =
            limit == 0 ? archive.releases(found[0].id, history::ReleaseOrder::oldest_first)
                       : archive.releases(found[0].id, history::ReleaseOrder::newest_first, limit);
        if (releases.size() != (limit == 0 ? WEEKS : limit)) {
            state.SkipWithError("releases missing");
            break;
        }
        benchmark::DoNotOptimize(releases.data());
    }
}

// The surprises of a fetch of 2,000 rows, one release of each indicator of the big archive (a
// million releases, 500 of each indicator), as the window and tidewell-cli measure them.
void BM_SurprisesOfAFetch(benchmark::State& state) {
    const fs::path& file = big_archive();
    std::optional<history::Archive> archive =
        std::move(history::Archive::open_existing(file).archive);
    const sys_days last_week = sys_days{year{2017} / 1 / 2} + days{7 * (WEEKS - 1)};
    std::vector<EventRow> rows;
    for (std::size_t n = 0; n < INDICATORS; ++n) {
        rows.push_back(release_row(n, last_week + days{n % 5}, n % 5 != 0));
    }
    for (auto _ : state) {
        const auto surprises = archive->surprises("Forex Factory", rows);
        if (std::ranges::count_if(surprises, [](const auto& figure) {
                return figure.has_value();
            }) != static_cast<std::ptrdiff_t>(rows.size())) {
            state.SkipWithError("a row without its figure");
            break;
        }
        benchmark::DoNotOptimize(surprises.data());
    }
}

// 14 rows as a day's fetch gives them: seven indicators the archive has (their releases
// updated) and seven it has not, into the archive of a million indicators.
void BM_WriteIntoManyIndicators(benchmark::State& state) {
    static BenchFolder folder;
    static const fs::path file = [] {
        const fs::path path = folder.path() / history::HISTORY_FILE_NAME;
        bench::write_big_archive(path, bench::BIG, bench::one_of_many);
        return path;
    }();
    std::size_t fetch = 0;
    for (auto _ : state) {
        std::vector<EventRow> rows;
        for (std::size_t n = 0; n < 7; ++n) {
            rows.push_back(bench::one_of_many((fetch * 7919 + n * 104'729) % bench::BIG));
            rows.push_back(bench::one_of_many(bench::BIG + fetch * 7 + n));
        }
        ++fetch;
        const history::ArchiveReport report = history::archive_fetch(file, "Forex Factory", rows);
        if (!report.written ||
            report.written->added + report.written->updated + report.written->unchanged != 14) {
            state.SkipWithError("the fetch was not written");
            break;
        }
    }
}

// A week's fetch as it comes into an archive that keeps one indicator with 1,000,000 releases:
// its two newest releases fetched again (one of them now with its actual) and five new ones.
void BM_WriteIntoALongHistory(benchmark::State& state) {
    static BenchFolder folder;
    static const fs::path file = [] {
        const fs::path path = folder.path() / history::HISTORY_FILE_NAME;
        bench::write_big_archive(path, bench::BIG, bench::claims_release);
        return path;
    }();
    // Kept across runs of this function, which go on writing into the same archive.
    static std::size_t next = bench::BIG;
    for (auto _ : state) {
        std::vector<EventRow> rows;
        for (std::size_t n = next - 2; n < next + 5; ++n) {
            rows.push_back(bench::claims_release(n));
        }
        rows[1].actual = "240";
        rows[1].published_actual = "240K";
        next += 5;
        const history::ArchiveReport report = history::archive_fetch(file, "Forex Factory", rows);
        if (!report.written || report.written->added != 5) {
            state.SkipWithError("the fetch was not written");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_WriteIntoALongHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteIntoManyIndicators)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurprisesOfAFetch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFetchedMonth)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IndicatorHistory)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 52})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
