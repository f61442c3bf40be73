/*
 * Cuts Qt's missing-fonts notice out of captured start-up text, so that other warnings remain.
 */
#include "launcher/font_warning.hpp"

#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell::launcher {

std::string _without_font_fallback_warning(std::string_view warnings) {
    std::string_view::size_type start = std::string_view::npos;
    for (const std::string_view marker : {FONT_WARNING_START, FONT_WARNING_CATEGORY_START}) {
        // npos is the largest value, so a marker that is absent never wins. The bare form also
        // matches inside the category form, 14 characters later; taking the minimum removes the
        // category prefix too.
        start = std::min(start, warnings.find(marker));
    }
    if (start == std::string_view::npos) {
        return base::text::trim(warnings);
    }
    const auto end_marker = warnings.find(FONT_WARNING_END, start);
    if (end_marker == std::string_view::npos) {
        return base::text::trim(warnings);
    }
    const auto end = end_marker + FONT_WARNING_END.size();
    const std::string_view before = base::text::trim_view(warnings.substr(0, start));
    const std::string_view after = base::text::trim_view(warnings.substr(end));
    std::string result(before);
    if (!before.empty() && !after.empty()) {
        result += '\n';
    }
    result += after;
    return result;
}

} // namespace tidewell::launcher
