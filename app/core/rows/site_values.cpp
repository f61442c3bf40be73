#include "app/core/rows/site_values.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "orrery/calendar_conversions.hpp"
#include "base/text/text.hpp"

#include <cmath>

namespace tidewell {

std::string site_value_text(const orrery::RecordNumber& number, std::string_view published) {
    // A published number too large for a double ("1e400") reads as infinite: its text is all
    // there is to show.
    if (const double* value = std::get_if<double>(&number); value && !std::isfinite(*value)) {
        return base::text::trim(published);
    }
    std::string text = _format_orrery_value(number);
    if (!text.empty()) {
        return text;
    }
    // The number is zero: either read from the published text or the record's starting value.
    const auto read = orrery::calendar_conversions::read_float(std::string(published));
    return read && *read == 0.0 ? "0" : "";
}

} // namespace tidewell
