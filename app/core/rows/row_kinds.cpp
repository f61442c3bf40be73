/*
 * Converts the row marks to and from their label texts through the choice tables, so a new
 * enumerator needs a table entry too.
 */
#include "app/core/rows/row_kinds.hpp"

namespace tidewell {

std::string_view label_of(Impact impact) {
    return choice_of<Impact>(IMPACT_CHOICES, impact).label;
}

std::string_view label_of(Outcome outcome) {
    return choice_of<Outcome>(OUTCOME_CHOICES, outcome).label;
}

std::string_view label_of(RowSources sources) {
    return choice_of<RowSources>(ROW_SOURCES_CHOICES, sources).label;
}

// Empty text and unknown text both come out as Impact::none, so a caller cannot tell them apart.
Impact impact_labelled(std::string_view text) {
    return value_labelled<Impact>(IMPACT_CHOICES, text).value_or(Impact::none);
}

Outcome outcome_labelled(std::string_view text) {
    return value_labelled<Outcome>(OUTCOME_CHOICES, text).value_or(Outcome::none);
}

RowSources sources_labelled(std::string_view text) {
    return value_labelled<RowSources>(ROW_SOURCES_CHOICES, text).value_or(RowSources::single);
}

} // namespace tidewell
