#pragma once

#include "app/core/show_times_in.hpp"

#include <QString>
#include <optional>

namespace tidewell::window {

// The Settings entry of a choice: "As published", "This computer's time zone", "UTC", or the
// zone id.
QString show_times_in_label(const ShowTimesIn& choice);
// The choice an entry names (the three fixed entries in any letter case, or a zone id ICU
// knows); no value for anything else.
std::optional<ShowTimesIn> show_times_in_from_label(const QString& label);

} // namespace tidewell::window
