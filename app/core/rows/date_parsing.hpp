#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "orrery/calendar_record.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tidewell {

// Date-entry formats accepted, in the order tried.
inline constexpr std::array<std::string_view, 2> DATE_FORMATS = {"%Y-%m-%d", "%m/%d/%Y"};

// Reads `text` against a format of %Y (four digits), %m and %d (one or two digits), %b
// (English month abbreviation, any case) and literal characters; the whole text must be
// consumed and the date must exist.
std::optional<CalendarDate> parse_date_with_format(std::string_view text, std::string_view format);

// A typed date entry, or no value.
std::optional<CalendarDate> parse_date(std::optional<std::string_view> value);

// Completes a month-and-day text ("Jan 5", "Mon Jan 5") with `year`; no value when it does
// not read or falls outside `month_hint`.
std::optional<CalendarDate> _orrery_date(std::string_view value, int year,
                                         std::optional<int> month_hint = std::nullopt);

// A raw field value as the calendar site's record can hold it.
using RawValue = std::variant<std::monostate, long long, double, std::string>;

// Display text of a raw value: "" for none or a zero number, %g notation for other numbers,
// trimmed text otherwise.
std::string _format_orrery_value(const RawValue& value);
std::string _format_orrery_value(const orrery::RecordNumber& value);

} // namespace tidewell
