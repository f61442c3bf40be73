#pragma once

#include "app/core/rows/choice_table.hpp"

#include <array>
#include <optional>
#include <string_view>

// The typed marks of an event row: the impact level its calendar gives it, how its actual value
// compared with the expectation, and which calendars list it. The labels are the texts the
// pages, the exported files and the history archive write.
namespace tidewell {

enum class Impact { none, high, medium, low, non_economic };

// Highest level first; the last entry is a row without a level.
inline constexpr std::array<Choice<Impact>, 5> IMPACT_CHOICES = {{
    {Impact::high, "high", "High"},
    {Impact::medium, "medium", "Medium"},
    {Impact::low, "low", "Low"},
    {Impact::non_economic, "non-economic", "Non-Economic"},
    {Impact::none, "none", ""},
}};

enum class Outcome { none, better, worse };

inline constexpr std::array<Choice<Outcome>, 3> OUTCOME_CHOICES = {{
    {Outcome::better, "better", "better"},
    {Outcome::worse, "worse", "worse"},
    {Outcome::none, "none", ""},
}};

// The calendars behind a row merged from both; `single` for a row of one calendar's fetch.
enum class RowSources { single, site, widget, both };

inline constexpr std::array<Choice<RowSources>, 4> ROW_SOURCES_CHOICES = {{
    {RowSources::single, "single", ""},
    {RowSources::site, "site", "Forex Factory"},
    {RowSources::widget, "widget", "FX Street"},
    {RowSources::both, "both", "Forex Factory, FX Street"},
}};

std::string_view label_of(Impact impact);
std::string_view label_of(Outcome outcome);
std::string_view label_of(RowSources sources);

// The value a page or file text names; any other text reads as no level (no judgement, no
// merge), as a text that is none of the labels always has.
Impact impact_labelled(std::string_view text);
Outcome outcome_labelled(std::string_view text);
RowSources sources_labelled(std::string_view text);

} // namespace tidewell
