/*
 * Prints a calendar record for GoogleTest, which finds PrintTo through the record's namespace, in
 * a form close to the initializers used in the tests.
 */
#pragma once

#include "orrery/calendar_record.hpp"

#include <ostream>
#include <variant>

namespace orrery {

// Readable test failures: {date, time, currency, name, actual, forecast, previous, impact,
// outcome, {published actual, forecast, previous}[, indicator "id"]}.
inline void PrintTo(const CalendarRecord& record, std::ostream* out) {
    // The LL suffix tells the two number types apart: the integer 0 prints as 0LL and the double
    // 0.0 as 0.
    const auto number = [&](const RecordNumber& value) {
        std::visit([&](auto v) { *out << v << (std::is_same_v<decltype(v), double> ? "" : "LL"); },
                   value);
    };
    *out << "{\"" << record.date << "\", "
         << (record.time ? "\"" + *record.time + "\"" : std::string("nullopt")) << ", \""
         << record.currency << "\", \"" << record.name << "\", ";
    number(record.actual);
    *out << ", ";
    number(record.forecast);
    *out << ", ";
    number(record.previous);
    *out << ", \"" << record.impact << "\", \"" << record.outcome << "\", {\""
         << record.published.actual << "\", \"" << record.published.forecast << "\", \""
         << record.published.previous << "\"}";
    // Left out when empty, so records without an id print in the shorter form.
    if (!record.indicator_id.empty()) {
        *out << ", indicator \"" << record.indicator_id << "\"";
    }
    *out << "}";
}

} // namespace orrery
