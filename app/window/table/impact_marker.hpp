#pragma once

#include "app/core/rows/row_kinds.hpp"
#include "app/window/common/cut_text_tooltip.hpp"

#include <QColor>
#include <QStyledItemDelegate>
#include <optional>
#include <string_view>

namespace tidewell::window {

// The marker colour of an impact level; nothing for a row without a level.
std::optional<QColor> impact_colour(Impact impact);

// The text colour of an actual value the source judged "better" or "worse" than expected;
// nothing for no judgement. Both read at 4.5:1 or more on the table's dark rows.
std::optional<QColor> outcome_colour(Outcome outcome);

// Draws the "Impact" cells: the row's background and a round marker in the colour the model
// gives as decoration, centred; nothing else. Its tooltip is the level, with the row's lines.
class ImpactMarkerDelegate : public CutTextTooltipDelegate {
    Q_OBJECT

public:
    using CutTextTooltipDelegate::CutTextTooltipDelegate;

    static constexpr int MARKER_SIZE = 12;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tidewell::window
