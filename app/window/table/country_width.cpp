/*
 * Measures the widest country name among the loaded rows and keeps the result until the rows'
 * version or the font changes.
 */
#include "app/window/table/country_width.hpp"

#include "app/window/table/loaded_rows.hpp"

#include <QFontMetrics>
#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tidewell::window {

std::optional<int> CountryWidth::widest(const LoadedRows& rows, const QFont& font) {
    // version_ starts without a value, so the first call always measures. An empty result is kept
    // as well.
    if (version_ == rows.version() && font_key_ == font.key()) {
        return widest_;
    }
    version_ = rows.version();
    font_key_ = font.key();
    widest_.reset();
    if (rows->empty()) {
        return widest_;
    }
    // Each different name is measured once; the views point into the rows' strings, which outlast
    // this set.
    std::unordered_set<std::string_view> countries;
    for (const EventRow& row : *rows) {
        countries.insert(row.country);
    }
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string_view country : countries) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                      country.data(), static_cast<qsizetype>(country.size()))));
    }
    widest_ = widest;
    return widest_;
}

} // namespace tidewell::window
