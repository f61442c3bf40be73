#pragma once

#include <chrono>
#include <span>
#include <string_view>
#include <variant>

// The recurring releases that the sample pages are made of: a small, realistic calendar of
// macro-economic data, central-bank events, speeches and holidays in ten currencies.
namespace tidewell::sample {

// Every week on a weekday.
struct Weekly {
    std::chrono::weekday weekday;
};
// The n-th weekday of each month; n = -1 is the last one.
struct MonthlyNthWeekday {
    int n;
    std::chrono::weekday weekday;
};
// A day of each month (1 to 28), moved to the following Monday when it falls on a weekend.
struct MonthlyDay {
    unsigned day;
};
using Schedule = std::variant<Weekly, MonthlyNthWeekday, MonthlyDay>;

enum class TimeKind { at_time, all_day, tentative };

enum class Impact { low, medium, high, holiday };

// How the release's figures are written: 0.3%, 215K, 1.25M, -78.2B or plain 52.3.
enum class Unit { percent, thousands, millions, billions, plain };

// The figures of a release: values drawn around `centre` within `spread`, `decimals` after the
// point. Releases without figures (speeches, holidays) have no Figures.
struct Figures {
    Unit unit;
    double centre;
    double spread;
    int decimals;
    bool has_forecast = true;
};

struct Release {
    std::string_view currency;      // "USD"
    std::string_view currency_name; // "United States dollar"
    std::string_view country;       // "United States"
    std::string_view country_code;  // "US"
    std::string_view title;
    Schedule schedule;
    TimeKind time_kind;
    // New York time of the release; for tentative releases the time they are sorted by.
    std::chrono::minutes time_of_day;
    Impact impact;
    const Figures* figures; // nullptr: no figures
    // The widget's own name of the release ("Initial Jobless Claims" for the site's
    // "Unemployment Claims"); empty when the widget writes `title` too.
    std::string_view widget_title = {};
};

// The name the widget writes for the release.
std::string_view widget_name(const Release& release);

std::span<const Release> sample_releases();

// True when the release happens on `day`.
bool occurs_on(const Release& release, std::chrono::year_month_day day);

} // namespace tidewell::sample
