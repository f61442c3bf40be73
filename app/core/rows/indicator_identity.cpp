/*
 * Builds text keys for indicators: a known source is first reduced to its menu label, so its
 * different spellings give the same key, and the row's own id or its currency and name follow.
 */
#include "app/core/rows/indicator_identity.hpp"

#include "app/core/rows/fetch_choices.hpp"
#include "base/text/text.hpp"

namespace tidewell {

std::string source_label(std::string_view source) {
    if (const auto known = source_named(source)) {
        for (const SourceChoice& choice : SOURCE_CHOICES) {
            if (choice.source == *known) {
                return std::string(choice.label);
            }
        }
    }
    return base::text::trim(source);
}

// The leading "id " or "name " keeps an id from ever equalling a currency and name pair.
std::string identity_in_source(const EventRow& row) {
    if (!row.indicator_id.empty()) {
        return "id " + row.indicator_id;
    }
    return "name " + row.currency + '\x1f' + row.event;
}

std::string indicator_identity(std::string_view source, const EventRow& row) {
    return source_label(source) + '\x1e' + identity_in_source(row);
}

} // namespace tidewell
