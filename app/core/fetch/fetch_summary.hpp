#pragma once

#include "app/core/fetch/both_sources.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// What a fetch that gave rows says: "Loaded N events from <source>.", for both calendars
// "Loaded N events from Forex Factory and FX Street.", and with one of them failed
// "Loaded N events from FX Street. Forex Factory failed: <reason>".
std::string loaded_text(std::size_t count, std::string_view source,
                        const std::optional<SourceFailure>& failure);

} // namespace tidewell
