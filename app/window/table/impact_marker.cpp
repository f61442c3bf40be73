/*
 * Gives impact levels and judged outcomes their colours, and paints Impact cells as round markers.
 * The colour reaches paint() through the model's decoration role, so the delegate itself knows
 * nothing of levels.
 */
#include "app/window/table/impact_marker.hpp"

#include "app/window/common/dark_style.hpp"

#include <QApplication>
#include <QPainter>

namespace tidewell::window {

// With no default label, a compiler can warn about a level that has no case here.
std::optional<QColor> impact_colour(Impact impact) {
    switch (impact) {
    case Impact::high:
        return HIGH_IMPACT_COLOUR;
    case Impact::medium:
        return MEDIUM_IMPACT_COLOUR;
    case Impact::low:
        return LOW_IMPACT_COLOUR;
    case Impact::non_economic:
        return NON_ECONOMIC_COLOUR;
    case Impact::none:
        break;
    }
    return std::nullopt;
}

std::optional<QColor> outcome_colour(Outcome outcome) {
    switch (outcome) {
    case Outcome::better:
        return BETTER_COLOUR;
    case Outcome::worse:
        return WORSE_COLOUR;
    case Outcome::none:
        break;
    }
    return std::nullopt;
}

void ImpactMarkerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Read from the index, because the decoration is taken out of `cell` below.
    const QVariant colour = index.data(Qt::DecorationRole);
    // The style draws the background and the selection; the marker is drawn here instead of
    // as the style's square decoration.
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.icon = QIcon();
    cell.text.clear();
    const QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    // A cell without a colour fails this test and shows just its background.
    if (colour.metaType() == QMetaType::fromType<QColor>()) {
        QRectF area(0, 0, MARKER_SIZE, MARKER_SIZE);
        // In a cell of 60 by 28 pixels at the origin, the circle spans 24 to 36 across and 8 to 20
        // down.
        area.moveCenter(QRectF(option.rect).center());
        // The view paints other cells with the same painter, so its pen and brush are put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour.value<QColor>());
        painter->drawEllipse(area);
        painter->restore();
    }
}

} // namespace tidewell::window
