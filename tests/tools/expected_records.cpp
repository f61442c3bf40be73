#include "expected_records.hpp"

#include "orrery/forex_factory.hpp"
#include "sample_pages/markup_text.hpp"

#include <cstdio>
#include <set>
#include <string_view>

namespace tidewell::test {

namespace {

using namespace std::chrono;
using sample::TimeKind;

std::string calendar_time(const sample::Release& release) {
    switch (release.time_kind) {
    case TimeKind::all_day:
        return "All Day";
    case TimeKind::tentative:
        return "Tentative";
    case TimeKind::at_time:
        break;
    }
    return sample::twelve_hour_time(release.time_of_day);
}

std::string widget_timestamp(const sample::SampleEvent& event) {
    const minutes time =
        event.release->time_kind == TimeKind::at_time ? event.release->time_of_day : minutes{0};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d.%02u.%02u %02lld:%02lld:00",
                  static_cast<int>(event.day.year()), static_cast<unsigned>(event.day.month()),
                  static_cast<unsigned>(event.day.day()), static_cast<long long>(time.count() / 60),
                  static_cast<long long>(time.count() % 60));
    return buffer;
}

std::string_view impact_level(sample::Impact impact) {
    switch (impact) {
    case sample::Impact::high:
        return "High";
    case sample::Impact::medium:
        return "Medium";
    case sample::Impact::low:
        return "Low";
    case sample::Impact::holiday:
        break;
    }
    return "Non-Economic";
}

std::string_view outcome_mark(sample::Outcome outcome) {
    switch (outcome) {
    case sample::Outcome::better:
        return "better";
    case sample::Outcome::worse:
        return "worse";
    case sample::Outcome::none:
        break;
    }
    return "";
}

} // namespace

std::vector<orrery::CalendarRecord>
expected_calendar_records(const std::vector<sample::SampleEvent>& events) {
    std::vector<orrery::CalendarRecord> records;
    for (const auto& event : events) {
        const auto& release = *event.release;
        const std::string date =
            std::string(sample::short_weekday_name(weekday{sys_days{event.day}})) + " " +
            std::string(sample::short_month_name(event.day.month())) + " " +
            std::to_string(static_cast<unsigned>(event.day.day()));
        records.push_back({date,
                           calendar_time(release),
                           std::string(release.currency),
                           std::string(release.title),
                           orrery::ForexFactory::convert_to_float(event.actual),
                           orrery::ForexFactory::convert_to_float(event.forecast),
                           orrery::ForexFactory::convert_to_float(event.previous),
                           std::string(impact_level(release.impact)),
                           std::string(outcome_mark(event.outcome)),
                           {event.actual, event.forecast, event.previous}});
    }
    return records;
}

namespace {

// The widget's volatility level for a release, as the parser names it; holidays have none.
std::string_view volatility_impact(sample::Impact impact) {
    switch (impact) {
    case sample::Impact::high:
        return "High";
    case sample::Impact::medium:
        return "Medium";
    case sample::Impact::low:
        return "Low";
    case sample::Impact::holiday:
        break;
    }
    return {};
}

} // namespace

std::vector<quillon::WidgetRecord>
expected_widget_records(const std::vector<sample::SampleEvent>& events) {
    const std::set<std::string_view> kept = {"USD", "EUR", "GBP", "JPY",
                                             "AUD", "CAD", "CHF", "NZD"};
    std::vector<quillon::WidgetRecord> records;
    for (const auto& event : events) {
        const auto& release = *event.release;
        if (!kept.contains(release.currency)) {
            continue;
        }
        records.push_back({widget_timestamp(event), std::string(release.currency),
                           std::string(release.country), std::string(release.country_code),
                           std::string(sample::widget_name(release)), event.actual, event.forecast,
                           event.previous, release.time_kind != TimeKind::at_time,
                           std::string(volatility_impact(release.impact))});
    }
    return records;
}

} // namespace tidewell::test
