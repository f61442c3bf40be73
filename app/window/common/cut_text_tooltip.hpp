#pragma once

#include <QObject>
#include <QStyledItemDelegate>

namespace tidewell::window {

// Shows a cell's whole text as a tooltip, but only when the cell is too narrow for it. A cell
// whose model tooltip differs from its text (a value behind a published text) always shows
// that tooltip.
class CutTextTooltipDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // True when `text` does not fit the cell's text area.
    static bool is_cut(const QStyleOptionViewItem& option, const QString& text);
};

// Shows a single-line label's whole text as a tooltip, but only when the label is too narrow
// for it. Install on the label with QObject::installEventFilter.
class CutLabelTooltip : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tidewell::window
