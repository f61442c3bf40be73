/*
 * Picks the text for one table cell: a published figure wins when it is not empty, and otherwise
 * the row's own field is used.
 */
#include "app/core/shown_values.hpp"

namespace tidewell {
namespace {

// Points into the row itself, so the view made from it lasts only while that row lives unchanged.
const std::string* published_text(const EventRow& row, std::string_view column) {
    if (column == "Actual") {
        return &row.published_actual;
    }
    if (column == "Consensus") {
        return &row.published_consensus;
    }
    if (column == "Previous") {
        return &row.published_previous;
    }
    return nullptr;
}

} // namespace

std::string_view shown_value(const EventRow& row, std::string_view column) {
    if (const std::string* published = published_text(row, column);
        published != nullptr && !published->empty()) {
        return *published;
    }
    const std::string* value = row.field(column);
    return value == nullptr ? std::string_view() : std::string_view(*value);
}

} // namespace tidewell
