#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/window/table/table_columns.hpp"

#include <QColor>
#include <QString>
#include <optional>

namespace tidewell::window {

// The marker beside an Actual or Consensus cell of a merged row whose calendars disagree.
inline const QColor DISAGREEMENT_COLOUR{"#c586ff"};

// Both calendars' texts of a cell they disagree on ("Forex Factory: 256K\nFX Street: 250K");
// nothing for other cells, rows of one calendar and cells they agree on.
std::optional<QString> disagreement_tooltip(const EventRow& row, TableColumn column);

} // namespace tidewell::window
