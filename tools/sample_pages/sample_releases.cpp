/*
 * Holds the fixed catalogue of releases and decides on which days each one occurs. The catalogue
 * is a compile-time array whose entries point at the figure settings above it or at nothing, and
 * it lives as long as the program, so events can keep pointers into it. `occurs_on` picks the
 * check that matches a release's kind of schedule; the checks use just the date given and keep no
 * state. Callers walk `sample_releases` and ask `occurs_on` for each day.
 */
#include "sample_pages/sample_releases.hpp"

#include <array>

namespace tidewell::sample {

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Builds a time of day as minutes since midnight: `at(8, 30)` is 510 minutes.
constexpr minutes at(int hour, int minute) {
    return hours{hour} + minutes{minute};
}

// Figures shared by several releases are named; the rest are written in place.
constexpr Figures claims{Unit::thousands, 226, 18, 0};
// Read as unit, centre, spread and decimals: values run from 70K to 260K in whole thousands. The
// catalogue stores the address of such a constant, so it has to stay at namespace scope.
constexpr Figures payrolls{Unit::thousands, 165, 95, 0};
// Actual and previous figures run from 4.0% to 4.4%. Forecasts use 0.6 of the spread, so they stay
// between 4.1% and 4.3% after rounding.
constexpr Figures us_unemployment{Unit::percent, 4.2, 0.2, 1};
// One decimal on so small a spread leaves five possible figures, 0.0% to 0.4%, so an actual figure
// often equals its forecast and then has no better or worse outcome.
constexpr Figures us_cpi{Unit::percent, 0.2, 0.2, 1};
// The spread is wider than the distance from zero, so figures take either sign, from -5.6M to
// 3.4M.
constexpr Figures crude{Unit::millions, -1.1, 4.5, 1};
constexpr Figures gas_storage{Unit::billions, 48, 45, 0};
// A spread of zero makes each draw return the centre. Actual, forecast and previous all read
// "4.50%", no revision is made and the outcome stays none. The two decimals keep the final zero.
constexpr Figures fed_rate{Unit::percent, 4.50, 0, 2};
// The range of -80.5B to -62.5B stays below zero, so this balance is written with a minus sign
// throughout.
constexpr Figures us_trade{Unit::billions, -71.5, 9, 1};
constexpr Figures zew{Unit::plain, 12.0, 14, 1};
// Fixed like the other policy rate: with no spread, all its figures read "2.15%".
constexpr Figures ecb_rate{Unit::percent, 2.15, 0, 2};
// Runs from 46.4 to 50.8, on both sides of 50, and is written without a suffix because its unit is
// plain.
constexpr Figures flash_pmi{Unit::plain, 48.6, 2.2, 1};
constexpr Figures uk_gdp{Unit::percent, 0.1, 0.3, 1};
constexpr Figures claimant{Unit::thousands, 21.5, 16, 1};
constexpr Figures tokyo_cpi{Unit::percent, 2.3, 0.3, 1};
constexpr Figures household{Unit::percent, -0.4, 1.8, 1};
constexpr Figures au_employment{Unit::thousands, 24.0, 22, 1};
// The closing `false` says there is no forecast: the forecast text stays empty and the outcome
// stays none, even once the actual figure is out.
constexpr Figures au_inflation_gauge{Unit::percent, 0.2, 0.3, 1, false};
constexpr Figures ca_employment{Unit::thousands, 18.5, 26, 1};
constexpr Figures ch_cpi{Unit::percent, 0.1, 0.2, 1};
constexpr Figures gdt{Unit::percent, 0.4, 2.6, 1, false};
constexpr Figures visitors{Unit::percent, 1.2, 3.5, 1, false};
constexpr Figures brc{Unit::percent, 1.1, 0.6, 1};
constexpr Figures cn_pmi{Unit::plain, 49.8, 0.8, 1};
// Centre and spread keep this one positive, from 74.0B to 110.0B, in contrast to the United States
// balance.
constexpr Figures cn_trade{Unit::billions, 92.0, 18, 1};
constexpr Figures se_cpif{Unit::percent, 2.4, 0.4, 1};

// clang-format off
constexpr std::array releases{
    Release{"USD", "United States dollar", "United States", "US", "Unemployment Claims",
            Weekly{Thursday}, TimeKind::at_time, at(8, 30), Impact::medium, &claims,
            "Initial Jobless Claims"},
    Release{"USD", "United States dollar", "United States", "US", "Natural Gas Storage",
            Weekly{Thursday}, TimeKind::at_time, at(10, 30), Impact::low, &gas_storage,
            "EIA Natural Gas Storage Change"},
    Release{"USD", "United States dollar", "United States", "US", "Crude Oil Inventories",
            Weekly{Wednesday}, TimeKind::at_time, at(10, 30), Impact::low, &crude,
            "EIA Crude Oil Stocks Change"},
    Release{"USD", "United States dollar", "United States", "US", "FOMC Member Speaks",
            Weekly{Tuesday}, TimeKind::tentative, at(12, 0), Impact::low, nullptr},
    Release{"USD", "United States dollar", "United States", "US", "Non-Farm Employment Change",
            MonthlyNthWeekday{1, Friday}, TimeKind::at_time, at(8, 30), Impact::high, &payrolls,
            "Nonfarm Payrolls"},
    Release{"USD", "United States dollar", "United States", "US", "Unemployment Rate",
            MonthlyNthWeekday{1, Friday}, TimeKind::at_time, at(8, 30), Impact::high,
            &us_unemployment},
    Release{"USD", "United States dollar", "United States", "US", "CPI m/m",
            MonthlyDay{12}, TimeKind::at_time, at(8, 30), Impact::high, &us_cpi,
            "Consumer Price Index (MoM)"},
    Release{"USD", "United States dollar", "United States", "US", "Trade Balance",
            MonthlyDay{5}, TimeKind::at_time, at(8, 30), Impact::low, &us_trade},
    Release{"USD", "United States dollar", "United States", "US", "Federal Funds Rate",
            MonthlyNthWeekday{3, Wednesday}, TimeKind::at_time, at(14, 0), Impact::high,
            &fed_rate, "Fed Interest Rate Decision"},
    Release{"EUR", "Euro", "European Monetary Union", "EU", "ECB President Lagarde Speaks",
            Weekly{Friday}, TimeKind::at_time, at(9, 0), Impact::medium, nullptr,
            "ECB's President Lagarde speech"},
    Release{"EUR", "Euro", "Germany", "DE", "German ZEW Economic Sentiment",
            MonthlyNthWeekday{3, Tuesday}, TimeKind::at_time, at(5, 0), Impact::medium, &zew,
            "ZEW Survey \u2013 Economic Sentiment"},
    Release{"EUR", "Euro", "European Monetary Union", "EU", "Main Refinancing Rate",
            MonthlyNthWeekday{2, Thursday}, TimeKind::at_time, at(8, 15), Impact::high,
            &ecb_rate, "ECB Main Refinancing Operations Rate"},
    Release{"EUR", "Euro", "European Monetary Union", "EU", "Flash Manufacturing PMI",
            MonthlyDay{23}, TimeKind::at_time, at(4, 0), Impact::medium, &flash_pmi,
            "HCOB Manufacturing PMI"},
    Release{"GBP", "British pound", "United Kingdom", "UK", "GDP m/m",
            MonthlyDay{14}, TimeKind::at_time, at(2, 0), Impact::medium, &uk_gdp,
            "Gross Domestic Product (MoM)"},
    Release{"GBP", "British pound", "United Kingdom", "UK", "Claimant Count Change",
            MonthlyNthWeekday{3, Tuesday}, TimeKind::at_time, at(2, 0), Impact::medium,
            &claimant},
    Release{"GBP", "British pound", "United Kingdom", "UK", "Bank Holiday",
            MonthlyNthWeekday{-1, Monday}, TimeKind::all_day, at(0, 0), Impact::holiday,
            nullptr},
    Release{"GBP", "British pound", "United Kingdom", "UK", "BRC Shop Price Index y/y",
            Weekly{Saturday}, TimeKind::at_time, at(19, 1), Impact::low, &brc,
            "BRC Shop Price Index (YoY)"},
    Release{"JPY", "Japanese yen", "Japan", "JP", "Tokyo Core CPI y/y",
            MonthlyNthWeekday{-1, Thursday}, TimeKind::at_time, at(19, 30), Impact::medium,
            &tokyo_cpi, "Tokyo Consumer Price Index ex Fresh Food (YoY)"},
    Release{"JPY", "Japanese yen", "Japan", "JP", "Household Spending y/y",
            MonthlyNthWeekday{1, Monday}, TimeKind::at_time, at(19, 30), Impact::low,
            &household, "Overall Household Spending (YoY)"},
    Release{"AUD", "Australian dollar", "Australia", "AU", "MI Inflation Gauge m/m",
            Weekly{Monday}, TimeKind::at_time, at(19, 0), Impact::low, &au_inflation_gauge,
            "Melbourne Institute Inflation Gauge (MoM)"},
    Release{"AUD", "Australian dollar", "Australia", "AU", "Employment Change",
            MonthlyNthWeekday{3, Wednesday}, TimeKind::at_time, at(21, 30), Impact::high,
            &au_employment, "Employment Change s.a."},
    Release{"CAD", "Canadian dollar", "Canada", "CA", "Employment Change",
            MonthlyNthWeekday{1, Friday}, TimeKind::at_time, at(8, 30), Impact::high,
            &ca_employment, "Net Change in Employment"},
    Release{"CHF", "Swiss franc", "Switzerland", "CH", "CPI m/m",
            MonthlyDay{3}, TimeKind::at_time, at(2, 30), Impact::medium, &ch_cpi,
            "Consumer Price Index (MoM)"},
    Release{"NZD", "New Zealand dollar", "New Zealand", "NZ", "GDT Price Index",
            MonthlyNthWeekday{1, Tuesday}, TimeKind::tentative, at(9, 0), Impact::low, &gdt},
    Release{"NZD", "New Zealand dollar", "New Zealand", "NZ", "Visitor Arrivals m/m",
            Weekly{Sunday}, TimeKind::at_time, at(17, 45), Impact::low, &visitors,
            "Visitor Arrivals (MoM)"},
    Release{"CNY", "Chinese yuan", "China", "CN", "Manufacturing PMI",
            MonthlyNthWeekday{-1, Sunday}, TimeKind::at_time, at(21, 30), Impact::medium,
            &cn_pmi},
    Release{"CNY", "Chinese yuan", "China", "CN", "Trade Balance",
            MonthlyDay{7}, TimeKind::tentative, at(23, 0), Impact::medium, &cn_trade},
    Release{"CNY", "Chinese yuan", "China", "CN", "Bank Holiday",
            MonthlyNthWeekday{1, Wednesday}, TimeKind::all_day, at(0, 0), Impact::holiday,
            nullptr},
    Release{"SEK", "Swedish krona", "Sweden", "SE", "CPIF y/y",
            MonthlyDay{13}, TimeKind::at_time, at(2, 0), Impact::low, &se_cpif},
};
// clang-format on

bool is_nth_weekday(year_month_day day, MonthlyNthWeekday rule) {
    const weekday actual{sys_days{day}};
    // The weekday is tested first; the arithmetic below then just has to tell which of the month's
    // matching weekdays this is.
    if (actual != rule.weekday) {
        return false;
    }
    if (rule.n > 0) {
        // Days 1 to 7 hold the first of each weekday, 8 to 14 the second, and so on: for the 15th,
        // (15 - 1) / 7 + 1 = 3. A rule with n = 5 would skip months without a fifth such weekday.
        return (static_cast<unsigned>(day.day()) - 1) / 7 + 1 == static_cast<unsigned>(rule.n);
    }
    // Last one of the month: a week later is already the next month.
    const year_month_day week_later{sys_days{day} + days{7}};
    // Thursday 29 January 2026 plus a week is 5 February, so it is the last; the 22nd plus a week
    // is still January, so it is not.
    return week_later.month() != day.month();
}

// Works out where this month's release lands and compares that with `day`. Only the month of `day`
// is considered, so a scheduled day must leave room for the weekend shift inside its month. The
// highest day in the catalogue, 23, lands on the 25th at the latest.
bool is_monthly_day(year_month_day day, MonthlyDay rule) {
    const year_month_day scheduled{day.year(), day.month(), std::chrono::day{rule.day}};
    sys_days release_day{scheduled};
    const weekday scheduled_weekday{release_day};
    // Both shifts end on Monday: 14 February 2026, a Saturday, becomes the 16th, and 12 April
    // 2026, a Sunday, becomes the 13th. The weekend date itself then no longer matches.
    if (scheduled_weekday == Saturday) {
        release_day += days{2};
    } else if (scheduled_weekday == Sunday) {
        release_day += days{1};
    }
    return sys_days{day} == release_day;
}

} // namespace

// The result views the release's own text, so it must not be used after that text is gone.
std::string_view widget_name(const Release& release) {
    return release.widget_title.empty() ? release.title : release.widget_title;
}

// The order of the array matters to callers: a release's position feeds its generated figures, and
// it settles the order of events at the same time of day. Adding an entry at the end leaves the
// figures of the existing ones unchanged.
std::span<const Release> sample_releases() {
    return releases;
}

// `day` must be a real calendar date, since the checks convert it to a day count to find its
// weekday.
bool occurs_on(const Release& release, year_month_day day) {
    // One overload per kind of schedule. A new alternative in `Schedule` needs its own overload
    // here, or the visit does not compile.
    struct Visitor {
        year_month_day day;
        bool operator()(Weekly rule) const { return weekday{sys_days{day}} == rule.weekday; }
        bool operator()(MonthlyNthWeekday rule) const { return is_nth_weekday(day, rule); }
        bool operator()(MonthlyDay rule) const { return is_monthly_day(day, rule); }
    };
    return std::visit(Visitor{day}, release.schedule);
}

} // namespace tidewell::sample
