/*
 * Trims search text, then case-folds it; blank input gives an empty string.
 */
#include "app/core/event_filter.hpp"

#include "base/text/text.hpp"

namespace tidewell {

std::string fold_search_text(std::string_view search_text) {
    return base::text::case_fold(base::text::trim_view(search_text));
}

} // namespace tidewell
