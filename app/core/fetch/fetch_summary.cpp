/*
 * Builds the sentence for a fetch that gave rows; a failure is mentioned only when the source text
 * means both calendars.
 */
#include "app/core/fetch/fetch_summary.hpp"

#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/fetch_choices.hpp"

namespace tidewell {

std::string loaded_text(std::size_t count, std::string_view source,
                        const std::optional<SourceFailure>& failure) {
    const std::string loaded = "Loaded " + std::to_string(count) + " events from ";
    if (source_named(source) != Source::both) {
        return loaded + std::string(source) + ".";
    }
    if (!failure) {
        return loaded + std::string(SITE_SOURCE_NAME) + " and " + std::string(WIDGET_SOURCE_NAME) +
               ".";
    }
    // A failure that names the site leaves the widget as loaded; any other name leaves the site.
    const std::string_view other =
        failure->source == SITE_SOURCE_NAME ? WIDGET_SOURCE_NAME : SITE_SOURCE_NAME;
    return loaded + std::string(other) + ". " + failure->source + " failed: " + failure->reason;
}

} // namespace tidewell
