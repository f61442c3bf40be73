#include "app/core/rows/fetch_choices.hpp"

#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell {

std::optional<Source> source_named(std::string_view text) {
    const std::string key = base::text::to_lower(base::text::trim_view(text));
    for (const SourceChoice& choice : SOURCE_CHOICES) {
        if (key == choice.key || key == choice.alias) {
            return choice.source;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> timeframe_key(std::string_view label) {
    for (const TimeframeChoice& choice : TIMEFRAME_CHOICES) {
        if (label == choice.label) {
            return choice.key;
        }
    }
    return std::nullopt;
}

bool is_timeframe_key(std::string_view key) {
    return std::ranges::any_of(TIMEFRAME_CHOICES,
                               [key](const TimeframeChoice& choice) { return choice.key == key; });
}

std::vector<std::string> source_labels() {
    std::vector<std::string> labels;
    for (const SourceChoice& choice : SOURCE_CHOICES) {
        labels.emplace_back(choice.label);
    }
    return labels;
}

std::vector<std::string> timeframe_labels() {
    std::vector<std::string> labels;
    for (const TimeframeChoice& choice : TIMEFRAME_CHOICES) {
        labels.emplace_back(choice.label);
    }
    return labels;
}

} // namespace tidewell
