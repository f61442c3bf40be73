#pragma once

#include "app/core/rows/event_row.hpp"

#include <string>

namespace tidewell::test {

// Gives the row an actual and a consensus as a page publishes them ("256K", "" for none) and
// as the table shows them, the unit dropped ("256").
inline void set_published_figures(EventRow& row, const std::string& actual,
                                  const std::string& consensus) {
    const auto value = [](const std::string& published) {
        return published.empty() ? published : published.substr(0, published.size() - 1);
    };
    row.published_actual = actual;
    row.actual = value(actual);
    row.published_consensus = consensus;
    row.consensus = value(consensus);
}

} // namespace tidewell::test
