/*
 * Builds the tooltip for a cell on which the two calendars of a merged row differ, with one line
 * for each calendar.
 */
#include "app/window/table/disagreement_mark.hpp"

#include "app/core/fetch/event_merge.hpp"

namespace tidewell::window {
namespace {

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::optional<QString> disagreement_tooltip(const EventRow& row, TableColumn column) {
    // Only Actual and Consensus have a second text; other columns give null and so no tooltip.
    const std::string* widget = column == TableColumn::actual      ? &row.widget_actual
                                : column == TableColumn::consensus ? &row.widget_consensus
                                                                   : nullptr;
    // An empty second text means there is nothing to compare.
    if (widget == nullptr || widget->empty()) {
        return std::nullopt;
    }
    return qt_text(SITE_SOURCE_NAME) + ": " + qt_text(column_shown(row, column)) + "\n" +
           qt_text(WIDGET_SOURCE_NAME) + ": " + qt_text(*widget);
}

} // namespace tidewell::window
