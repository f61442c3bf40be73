// Reading a month-range widget page, beside gumbo's bare parse of the same page.
#include "base/console.hpp"
#include "base/html/document.hpp"
#include "quillon/quillon.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// 31 days of 65 events give 2,015 event rows and 31 heading rows.
constexpr int days_in_month = 31;
constexpr int events_per_day = 65;

// A range-view page for January: one date heading per day, then its events, about one in eight
// in a currency the client does not keep.
const std::string& month_page() {
    // The lambda runs once, on the first call, and both benchmarks then share the finished string.
    // They call this ahead of their timed loops.
    static const std::string page = [] {
        // The list starts at Thursday because day 1 takes index 0: (8 - 1) % 7 is 0 again, so day
        // 8 is also a Thursday.
        static constexpr std::array<const char*, 7> weekdays = {
            "Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
        // CNY sits at index 4, so events 4, 12, 20 and so on up to 60 carry it, 8 of each day's
        // 65.
        static constexpr std::array<const char*, 8> currencies = {"USD", "EUR", "GBP", "JPY",
                                                                  "CNY", "CAD", "CHF", "NZD"};
        std::string html = "<div class=\"fxst-calendar\"><table class=\"fxst-table\"><tbody>";
        for (int day = 1; day <= days_in_month; ++day) {
            html += "<tr class=\"fxst-dateRow\"><td class=\"fxst-td-date\" colspan=\"8\">";
            html += std::string(weekdays[(day - 1) % 7]) + ", Jan " + (day < 10 ? "0" : "") +
                    std::to_string(day) + "</td></tr>";
            for (int event = 0; event < events_per_day; ++event) {
                const char* currency = currencies[event % currencies.size()];
                // Every thirteenth event, starting with event 0, has "24h" in place of a clock
                // time. The others cycle through the hours, with odd events on the half hour:
                // event 25 gives 25 % 24 = 1 and so "1:30". The times therefore do not rise
                // steadily through a day.
                const std::string time =
                    event % 13 == 0 ? "24h"
                                    : std::to_string(event % 24) + ":" + (event % 2 ? "30" : "00");
                // The id is day * 100 + event, so day 3, event 7 gets 307. Ids stay unique only
                // while events_per_day is at most 100: with more, event 100 of day 1 would share
                // 200 with event 0 of day 2.
                html += "<tr class=\"fxit-eventrow fxit-eventrow-" +
                        std::string(event % 2 ? "odd" : "even") + "\" data-eventid=\"" +
                        std::to_string(day * 100 + event) + "\">";
                html += "<td class=\"fxst-td-time\">" + time + "</td>";
                html += "<td class=\"fxst-td-country\"><b class=\"fxst-flag fxst-flag-small\" "
                        "title=\"United States\">US</b></td>";
                html += "<td class=\"fxst-td-currency\">" + std::string(currency) + "</td>";
                html += "<td class=\"fxst-td-event\"><a class=\"fxst-eventurl\" "
                        "href=\"/economic-calendar/event/e" +
                        std::to_string(event) +
                        "\">Industrial Production (MoM) <span "
                        "class=\"fxst-period\">(Dec)</span></a></td>";
                html += "<td class=\"fxst-td-act\"><span class=\"fxst-better\">0.4%</span></td>";
                html += "<td class=\"fxst-td-cons\">0.2%</td>";
                html += "<td class=\"fxst-td-prev\">&nbsp;-0.1%</td></tr>";
            }
        }
        return html + "</tbody></table></div>";
    }();
    return page;
}

void BM_BareParse(benchmark::State& state) {
    const std::string& page = month_page();
    for (auto _ : state) {
        base::html::Document document(page);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// Each pass hands over the page text, not a parsed document, so the time runs from raw HTML to
// finished records and compares directly with BM_BareParse.
void BM_Process(benchmark::State& state) {
    // The sink is held here and not in main, since BENCHMARK_MAIN supplies main for this program.
    const base::console::ScopedSink quiet([](std::string_view) {});
    const quillon::Quillon client("bench");
    const std::string& page = month_page();
    std::size_t records = 0;
    for (auto _ : state) {
        const auto result = client.process(page);
        records = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_Process)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
