/*
 * Picks the text for a display column, preferring the published text over the row's own field.
 */
#include "app/core/rows/shown_values.hpp"

namespace tidewell {

// The result refers to the row's own string, so it must not outlive the row or a change to that
// field.
std::optional<std::string_view> published_value(const EventRow& row, std::string_view column) {
    const std::string* published = column == "Actual"      ? &row.published_actual
                                   : column == "Consensus" ? &row.published_consensus
                                   : column == "Previous"  ? &row.published_previous
                                                           : nullptr;
    // An empty published text counts as not given, which lets shown_value fall back to the field.
    if (published == nullptr || published->empty()) {
        return std::nullopt;
    }
    return *published;
}

std::string_view shown_value(const EventRow& row, std::string_view column) {
    if (const auto published = published_value(row, column)) {
        return *published;
    }
    const std::string* value = row.field(column);
    return value == nullptr ? std::string_view() : std::string_view(*value);
}

} // namespace tidewell
