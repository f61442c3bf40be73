// Pages of nested tables, where every cell lies inside the cells of all the levels above it.
// Target: a page of 2 MB parses (gumbo's parse and the records) in under 1 s at any depth.
#include "nested_tables_page.hpp"
#include "orrery/forex_factory.hpp"
#include "base/html/document.hpp"

#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr std::size_t page_bytes = 2 * 1024 * 1024;

const std::string& page_of_depth(int depth) {
    static std::map<int, std::string> pages;
    auto [found, added] = pages.try_emplace(depth);
    if (added) {
        found->second = tidewell::bench::nested_tables_page(page_bytes, depth);
    }
    return found->second;
}

void BM_ParseNestedTables(benchmark::State& state) {
    const std::string& page = page_of_depth(static_cast<int>(state.range(0)));
    const orrery::ForexFactory client("bench-key", 0, true, base::Endpoints{});
    std::size_t records = 0;
    for (auto _ : state) {
        const base::html::Document document(page);
        const auto parsed = client.parse_soup_data(document);
        records = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    if (records == 0) {
        state.SkipWithError("the nested tables gave no records");
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

// Depth 250 is near the deepest table nesting kept (1,024 levels of table parts); 1,000 levels
// are flattened before parsing.
BENCHMARK(BM_ParseNestedTables)
    ->Arg(4)
    ->Arg(64)
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
