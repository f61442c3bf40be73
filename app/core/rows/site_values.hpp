#pragma once

#include "orrery/calendar_record.hpp"

#include <string>
#include <string_view>

namespace tidewell {

// The display text of a calendar-site value (Actual, Forecast, Previous): its number in value
// formatting, where zero gives empty text; but a zero that the page published ("0.0%", "0")
// is written 0. Only a cell the page left empty, or whose text reads as no number ("n/a"),
// gives empty text. A number that is not finite (the published text overflowed a double) gives
// the published text.
std::string site_value_text(const orrery::RecordNumber& number, std::string_view published);

} // namespace tidewell
