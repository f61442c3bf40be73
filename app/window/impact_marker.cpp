/*
 * Chooses colours for impact and outcome texts and paints a cell's colour as a centred round dot.
 * The texts are matched exactly, so "high" gets no colour where "High" does. The delegate does not
 * look at the text: it draws the colour the model gives under Qt::DecorationRole, after the style
 * has painted the rest of the cell.
 */
#include "app/window/impact_marker.hpp"

#include <QApplication>
#include <QPainter>

namespace tidewell::window {

std::optional<QColor> impact_colour(std::string_view impact) {
    if (impact == "High") {
        return QColor("#e5484d");
    }
    if (impact == "Medium") {
        return QColor("#f0883e");
    }
    if (impact == "Low") {
        return QColor("#e8c547");
    }
    if (impact == "Non-Economic") {
        return QColor("#8b9099");
    }
    return std::nullopt;
}

std::optional<QColor> outcome_colour(std::string_view outcome) {
    if (outcome == "better") {
        return QColor("#4cd07d");
    }
    if (outcome == "worse") {
        return QColor("#ff6b6b");
    }
    return std::nullopt;
}

void ImpactMarkerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QVariant colour = index.data(Qt::DecorationRole);
    // The style draws the background and the selection; the marker is drawn here instead of
    // as the style's square decoration.
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.icon = QIcon();
    cell.text.clear();
    const QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    // A cell whose decoration is missing or is, say, an icon keeps just what the style has drawn.
    if (colour.metaType() == QMetaType::fromType<QColor>()) {
        QRectF area(0, 0, MARKER_SIZE, MARKER_SIZE);
        area.moveCenter(QRectF(option.rect).center());
        // The view paints its cells with one painter, so the pen, brush and render hint are put
        // back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour.value<QColor>());
        painter->drawEllipse(area);
        painter->restore();
    }
}

} // namespace tidewell::window
