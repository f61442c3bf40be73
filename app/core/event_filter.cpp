#include "app/core/event_filter.hpp"

#include "orrery/text.hpp"

namespace tidewell {

std::string fold_search_text(std::string_view search_text) {
    return orrery::text::case_fold(orrery::text::trim_view(search_text));
}

} // namespace tidewell
