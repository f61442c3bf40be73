#include "app/core/event_filter.hpp"

#include "app/core/shown_values.hpp"
#include "orrery/text.hpp"

namespace tidewell {

std::string fold_search_text(std::string_view search_text) {
    return orrery::text::case_fold(orrery::text::trim_view(search_text));
}

bool row_matches(const EventRow& row, std::string_view folded_query) {
    if (folded_query.empty()) {
        return true;
    }
    for (const auto column : DISPLAY_COLUMNS) {
        if (orrery::text::case_fold(shown_value(row, column)).find(folded_query) !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<EventRow> rows_matching(const std::vector<EventRow>& rows,
                                    std::string_view search_text) {
    const std::string query = fold_search_text(search_text);
    std::vector<EventRow> kept;
    for (const auto& row : rows) {
        if (row_matches(row, query)) {
            kept.push_back(row);
        }
    }
    return kept;
}

} // namespace tidewell
