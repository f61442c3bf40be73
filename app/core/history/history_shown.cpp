/*
 * Words releases for display: their date and time in the chosen zone and clock format, and figures
 * in a common unit. For times, the row is converted first and its texts are built from the result.
 * For figures, release_unit derives one unit from a list of releases, and unit_text then writes
 * numbers in it.
 */
#include "app/core/history/history_shown.hpp"

#include "app/core/history/history_lines.hpp"
#include "app/core/rows/shown_date.hpp"
#include "app/core/zones/zone_conversion.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <string_view>

namespace tidewell::history {
namespace {

// The scale is what a shown figure is multiplied by to give the number: 215K stands for 215000. A
// percentage keeps its number, hence 1.
struct Suffix {
    std::string_view text;
    double scale;
};

// Upper and lower case give the same suffix, so 215k and 215K share a unit.
std::optional<Suffix> suffix_of(std::string_view value) {
    while (!value.empty() && value.back() == ' ') {
        value.remove_suffix(1);
    }
    if (value.empty()) {
        return std::nullopt;
    }
    switch (value.back()) {
    case '%':
        return Suffix{"%", 1.0};
    case 'K':
    case 'k':
        return Suffix{"K", 1e3};
    case 'M':
    case 'm':
        return Suffix{"M", 1e6};
    case 'B':
    case 'b':
        return Suffix{"B", 1e9};
    case 'T':
    case 't':
        return Suffix{"T", 1e12};
    default:
        return std::nullopt;
    }
}

// Digits after the decimal point of a published number ("0.25%" has 2).
int decimals_of(std::string_view value) {
    const auto point = value.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    int count = 0;
    for (auto i = point + 1; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        ++count;
    }
    return count;
}

} // namespace

// Without a target zone the row is returned as archived.
EventRow row_shown(const ArchivedRelease& release, const TimesShown& shown) {
    const std::optional<std::string> zone = target_zone(shown.zone);
    return zone ? row_in_zone(release.row, *zone) : release.row;
}

std::string shown_date(const EventRow& row) {
    return date_with_weekday(row.date, row._date);
}

// The time of an untimed row is wording such as "Tentative", which has no clock format.
std::string shown_time(const EventRow& row, ClockFormat clock) {
    return row.untimed ? row.time : shown_clock_time(row.time, clock);
}

std::string shown_when(const ArchivedRelease& release, const TimesShown& shown) {
    const EventRow row = row_shown(release, shown);
    std::string when = shown_date(row);
    // The zone goes only with a clock time; an untimed release reads as its date alone.
    if (!row.time.empty() && !row.untimed) {
        when += ' ' + shown_time(row, shown.clock);
        if (!row.time_zone.empty()) {
            when += ' ' + row.time_zone;
        }
    }
    return when;
}

// The first suffix met sets the unit, and only values with that suffix count towards its decimals.
// Given 215K, 1.25M and 210.5K, the unit is K with scale 1000, and the two decimals of 1.25M are
// ignored.
ReleaseUnit release_unit(const std::vector<ArchivedRelease>& releases) {
    ReleaseUnit unit;
    bool found = false;
    int plain_decimals = 0;
    for (const ArchivedRelease& release : releases) {
        for (const ArchivedValue* value :
             {&release.actual, &release.consensus, &release.previous}) {
            if (!value->number) {
                continue;
            }
            const std::string text = shown_value(*value);
            const std::optional<Suffix> suffix = suffix_of(text);
            if (!suffix) {
                plain_decimals = std::max(plain_decimals, decimals_of(text));
                continue;
            }
            if (!found) {
                unit.suffix = suffix->text;
                unit.scale = suffix->scale;
                found = true;
            }
            if (suffix->text == unit.suffix) {
                unit.decimals = std::max(unit.decimals, decimals_of(text));
            }
        }
    }
    // Figures without a suffix decide the decimals only when no value has one.
    if (!found) {
        unit.decimals = plain_decimals;
    }
    return unit;
}

// With suffix K and one decimal, 215500 reads 215.5K, or +215.5K with a sign.
std::string unit_text(double value, const ReleaseUnit& unit, bool with_sign) {
    const double scaled = value / unit.scale;
    std::ostringstream out;
    // Keeps the decimal point a dot under any global locale; the zero test below looks for that
    // dot.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(unit.decimals) << std::abs(scaled);
    const std::string number = std::move(out).str();
    // A figure that rounds to nothing carries no sign.
    const bool zero = number.find_first_not_of("0.") == std::string::npos;
    // Chosen after rounding: -40 in K without decimals reads 0K, not -0K.
    std::string sign;
    if (!zero && scaled < 0) {
        sign = "-";
    } else if (!zero && with_sign && scaled > 0) {
        sign = "+";
    }
    return sign + number + unit.suffix;
}

} // namespace tidewell::history
