/*
 * Shows tooltips for texts too wide for their place, in the cells of item views and in labels. For
 * a cell, helpEvent takes the model's tooltip or else the cut text, adds the row lines stored with
 * the view, and shows the result as one tooltip. Those lines sit in a RowLinesHolder among the
 * view's children, so every CutTextTooltipDelegate of that view finds the same ones.
 * CutLabelTooltip does the width check for a label, as an event filter.
 */
#include "app/window/common/cut_text_tooltip.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <utility>

namespace tidewell::window {
namespace {

// Tooltips read text that looks like markup as markup; the texts shown here are plain.
QString plain_tooltip(const QString& text) {
    // A text such as "<b>5</b>" is escaped, so its tags show as typed; WhiteSpacePre keeps its
    // line breaks and runs of spaces.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

// Keeps a view's row lines as a child of the view, so that they go with it.
class RowLinesHolder : public QObject {
public:
    RowLinesHolder(QAbstractItemView& view, RowTooltipLines row_lines)
        : QObject(&view)
        , lines(std::move(row_lines)) {}

    RowTooltipLines lines;
};

RowLinesHolder* row_lines_of(const QAbstractItemView& view) {
    for (QObject* child : view.children()) {
        // RowLinesHolder has no Q_OBJECT, so qobject_cast cannot pick it out.
        if (auto* holder = dynamic_cast<RowLinesHolder*>(child)) {
            return holder;
        }
    }
    return nullptr;
}

} // namespace

void set_row_tooltip_lines(QAbstractItemView& view, RowTooltipLines lines) {
    if (RowLinesHolder* holder = row_lines_of(view)) {
        holder->lines = std::move(lines);
    } else {
        new RowLinesHolder(view, std::move(lines));
    }
}

bool CutTextTooltipDelegate::is_cut(const QStyleOptionViewItem& option, const QString& text) {
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    // The item view leaves this much room on each side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
    // With a margin of 3, a text 90 pixels wide needs 96: a cell of 96 is wide enough, one of 95
    // cuts it.
    return option.fontMetrics.horizontalAdvance(text) + 2 * margin > option.rect.width();
}

bool CutTextTooltipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem cell = option;
    // Fills in the cell's own font, so that is_cut measures the text as it is drawn.
    initStyleOption(&cell, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString tip = index.data(Qt::ToolTipRole).toString();
    QString shown;
    // A model tooltip equal to the text counts as none, and the text then shows only if it is cut.
    if (!tip.isEmpty() && tip != text) {
        shown = tip;
    } else if (!text.isEmpty() && is_cut(cell, text)) {
        shown = text;
    }
    if (const RowLinesHolder* holder = row_lines_of(*view); holder && holder->lines) {
        const QString lines = holder->lines(index);
        if (!lines.isEmpty()) {
            shown = shown.isEmpty() ? lines : shown + "\n\n" + lines;
        }
    }
    if (shown.isEmpty()) {
        // Otherwise the tooltip of the cell visited before could stay up.
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPos(), plain_tooltip(shown), view, option.rect);
    }
    return true;
}

bool CutLabelTooltip::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr || event->type() != QEvent::ToolTip) {
        return QObject::eventFilter(watched, event);
    }
    const QString text = label->text();
    if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plain_tooltip(text),
                           label);
    } else {
        QToolTip::hideText();
    }
    // Handled here, so the label's own tooltip does not follow.
    return true;
}

} // namespace tidewell::window
