#pragma once

#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

namespace tidewell::window {

// Shows a cell's whole text as a tooltip, but only when the cell is too narrow for it. A cell
// whose model tooltip differs from its text (a value behind a published text) always shows
// that tooltip. The lines the view has for the cell's whole row (set_row_tooltip_lines) follow
// under a blank line.
class CutTextTooltipDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // True when `text` does not fit the cell's text area.
    static bool is_cut(const QStyleOptionViewItem& option, const QString& text);
};

// What every cell of a row of `view` adds to its tooltip, through the view's
// CutTextTooltipDelegates; an empty text adds nothing. Replaces what was set before.
using RowTooltipLines = std::function<QString(const QModelIndex&)>;
void set_row_tooltip_lines(QAbstractItemView& view, RowTooltipLines lines);

// Shows a single-line label's whole text as a tooltip, but only when the label is too narrow
// for it. Install on the label with QObject::installEventFilter.
class CutLabelTooltip : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tidewell::window
