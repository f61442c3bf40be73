/*
 * Translates sources and timeframes between their enum values, keys and labels by searching the
 * choice tables. Texts that match no entry give an empty optional, whereas a source value missing
 * from its table falls back to the default source's label or key.
 */
#include "app/core/rows/fetch_choices.hpp"

#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell {

std::optional<Source> source_named(std::string_view text) {
    // Only the typed text is lowered, so a key or alias in SOURCE_CHOICES must be lower case to be
    // found.
    const std::string key = base::text::to_lower(base::text::trim_view(text));
    for (const SourceChoice& choice : SOURCE_CHOICES) {
        if (key == choice.key || key == choice.alias) {
            return choice.source;
        }
    }
    return std::nullopt;
}

std::string_view label_of(Source source) {
    const auto found = std::ranges::find(SOURCE_CHOICES, source, &SourceChoice::source);
    // The fallback keeps end() from being dereferenced.
    return found != SOURCE_CHOICES.end() ? found->label : DEFAULT_SOURCE.label;
}

std::string_view key_of(Source source) {
    const auto found = std::ranges::find(SOURCE_CHOICES, source, &SourceChoice::source);
    return found != SOURCE_CHOICES.end() ? found->key : DEFAULT_SOURCE.key;
}

std::optional<Timeframe> timeframe_keyed(std::string_view key) {
    return value_keyed<Timeframe>(TIMEFRAME_CHOICES, key);
}

std::optional<Timeframe> timeframe_labelled(std::string_view label) {
    return value_labelled<Timeframe>(TIMEFRAME_CHOICES, label);
}

std::string_view key_of(Timeframe timeframe) {
    return choice_of<Timeframe>(TIMEFRAME_CHOICES, timeframe).key;
}

std::string_view label_of(Timeframe timeframe) {
    return choice_of<Timeframe>(TIMEFRAME_CHOICES, timeframe).label;
}

// Goes straight from label to key without the enum value; the label must match exactly, with no
// trimming or case folding.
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

// Labels keep the table's order, so a position in this list is also the position in
// SOURCE_CHOICES.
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
