#pragma once

#include "base/html/document.hpp"

#include <string>

namespace quillon {

// The impact of an event row from its volatility cell (td "fxst-td-vol"): the level 3, 2 or 1
// gives "High", "Medium" or "Low"; any other level, or no cell, gives empty text. The level is
// the digits of the cell's stripped text; a cell without digits may carry it in the
// "data-volatility" attribute of its "fxst-i-vol" marker (or of the cell itself).
std::string widget_impact(const base::html::Element& row);

// "better" or "worse" where the widget marks the actual against the consensus: a class word on
// the actual cell (td "fxst-td-act") or a span inside it that holds "better"/"positive" or
// "worse"/"negative", or else the row's "data-outcome" attribute with one of those words.
// Empty text without a mark, or with marks both ways; the figures themselves are never compared.
std::string widget_outcome(const base::html::Element& row);

} // namespace quillon
