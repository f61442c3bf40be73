#pragma once

#include <QStyledItemDelegate>

namespace tidewell::window {

// Shows a cell's whole text as a tooltip, but only when the cell is too narrow for it.
class CutTextTooltipDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // True when `text` does not fit the cell's text area.
    static bool is_cut(const QStyleOptionViewItem& option, const QString& text);
};

} // namespace tidewell::window
