#pragma once

#include <string>
#include <string_view>

namespace tidewell {

// The search text as the filter compares it: trimmed and fully case-folded.
std::string fold_search_text(std::string_view search_text);

} // namespace tidewell
