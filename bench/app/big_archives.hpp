// History archives of the sizes the benchmarks measure at: one indicator with a million
// releases, and a million indicators with one release each. Written in fetches of 50,000 rows.
#pragma once

#include "app/core/history/history_archive.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tidewell::bench {

inline constexpr std::size_t BIG = 1'000'000;

// Release `n` of one indicator, "Initial Jobless Claims" (USD): a calendar-site row with its
// values and its zone (UTC), sixteen a day (at 1:00am, 1:30am ... 8:30am) from 1900 on, so that a
// million of them end in 2071. The newest three are still to come.
inline EventRow claims_release(std::size_t n) {
    using namespace std::chrono;
    EventRow row;
    row._date = year_month_day{sys_days{year{1900} / 1 / 1} + days{static_cast<int>(n / 16)}};
    row.date = iso_text(*row._date);
    row.time = std::to_string(1 + n % 8) + (n / 8 % 2 == 0 ? ":00am" : ":30am");
    row.time_zone = "UTC"; // no clock change, so the sixteen a day are sixteen instants
    row.event = "Initial Jobless Claims";
    row.currency = "USD";
    row.indicator_id = "2701";
    const int actual = 200 + static_cast<int>(n * 37 % 80);
    const int consensus = 220 + static_cast<int>(n * 11 % 30);
    row.published_consensus = std::to_string(consensus) + "K";
    row.consensus = std::to_string(consensus);
    row.published_previous = std::to_string(200 + static_cast<int>(n * 23 % 80)) + "K";
    row.previous = row.published_previous.substr(0, row.published_previous.size() - 1);
    if (n + 3 < BIG) {
        row.published_actual = std::to_string(actual) + "K";
        row.actual = std::to_string(actual);
        row.outcome = actual < consensus ? Outcome::better : Outcome::worse;
    }
    row.impact = Impact::medium;
    return row;
}

// Indicator `n` of a million, each with one release on a day of 2020.
inline EventRow one_of_many(std::size_t n) {
    using namespace std::chrono;
    static const char* const currencies[] = {"USD", "EUR", "GBP", "JPY",
                                             "AUD", "CAD", "CHF", "NZD"};
    EventRow row;
    row._date = year_month_day{sys_days{year{2020} / 1 / 1} + days{static_cast<int>(n % 365)}};
    row.date = iso_text(*row._date);
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    row.event = "Indicator " + std::to_string(n);
    row.currency = currencies[n % 8];
    row.indicator_id = n % 4 == 0 ? std::string() : std::to_string(100'000 + n);
    row.published_actual = "0.1%";
    row.actual = "0.1";
    row.consensus = "0.2";
    row.published_consensus = "0.2%";
    return row;
}

// Writes `count` rows made by `make` into a new archive at `file`, 50,000 to a fetch.
template <typename Make>
void write_big_archive(const std::filesystem::path& file, std::size_t count, Make make) {
    history::OpenedArchive opened = history::Archive::open(file);
    if (!opened.archive) {
        throw std::runtime_error("no archive at " + file.string());
    }
    std::vector<EventRow> rows;
    for (std::size_t n = 0; n < count;) {
        rows.clear();
        for (const std::size_t end = std::min(count, n + 50'000); n < end; ++n) {
            rows.push_back(make(n));
        }
        opened.archive->write_fetch("Forex Factory", rows);
    }
    if (opened.archive->release_count() != static_cast<std::int64_t>(count)) {
        throw std::runtime_error("the archive at " + file.string() + " is not complete");
    }
}

} // namespace tidewell::bench
