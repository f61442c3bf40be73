/*
 * Matches rows against a search text by substring, folding both sides the same way so that letter
 * case does not count. The query is folded once by the caller and each row's texts at every match.
 */
#include "app/core/rows/event_filter.hpp"

#include "app/core/rows/shown_values.hpp"
#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell {

std::string fold_search_text(std::string_view search_text) {
    return base::text::case_fold(base::text::trim_view(search_text));
}

std::array<std::string_view, DISPLAY_COLUMNS.size() + 1> searched_texts(const EventRow& row) {
    std::array<std::string_view, DISPLAY_COLUMNS.size() + 1> texts;
    for (std::size_t column = 0; column < DISPLAY_COLUMNS.size(); ++column) {
        texts[column] = shown_value(row, DISPLAY_COLUMNS[column]);
    }
    // This is a view into the row, so the row must outlive the returned array.
    texts.back() = row.widget_event;
    return texts;
}

bool matches_search(const EventRow& row, std::string_view folded_query) {
    if (folded_query.empty()) {
        return true;
    }
    const auto texts = searched_texts(row);
    return std::any_of(texts.begin(), texts.end(), [&](std::string_view text) {
        return base::text::case_fold(text).find(folded_query) != std::string::npos;
    });
}

} // namespace tidewell
