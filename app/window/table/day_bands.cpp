/*
 * Draws day headings, a now line and an empty-table message over a table without touching its
 * model. show() makes the first row of each day taller, the wrapped delegates move that row's
 * cells down by band_above(), and an overlay paints the heading into the gap. Delegates and
 * overlay read the same headings, which are places in the table's order, so show() must be called
 * again when the order changes. The headings must be sorted by row, since the search and the
 * painting both rely on it.
 */
#include "app/window/table/day_bands.hpp"

#include "app/window/common/dark_style.hpp"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace tidewell::window {
namespace {

// Draws a cell below its row's band: the wrapped delegate sees the cell without it.
class BelowBandDelegate : public QAbstractItemDelegate {
public:
    BelowBandDelegate(QAbstractItemDelegate* inner, const DayBands& bands, QObject* parent)
        : QAbstractItemDelegate(parent)
        , inner_(inner)
        , bands_(bands) {
        // Views listen to the delegate they were given, so the inner one's signal has to be passed
        // on.
        connect(inner_, &QAbstractItemDelegate::sizeHintChanged, this,
                &QAbstractItemDelegate::sizeHintChanged);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        inner_->paint(painter, below_band(option, index), index);
    }
    // The hint leaves out the band; the extra height comes from the section sizes that show()
    // sets.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return inner_->sizeHint(option, index);
    }
    // Tooltips and editor events get the same moved rectangle as painting, so hit areas match what
    // is drawn.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return inner_->helpEvent(event, view, below_band(option, index), index);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return inner_->editorEvent(event, model, below_band(option, index), index);
    }

private:
    QStyleOptionViewItem below_band(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
        QStyleOptionViewItem moved = option;
        // Only the top edge moves. A 54 pixel row with a 24 pixel band leaves its cells the lower
        // 30, the height of a plain row.
        moved.rect.setTop(option.rect.top() + bands_.band_above(index.row()));
        return moved;
    }

    QAbstractItemDelegate* inner_;
    const DayBands& bands_;
};

class Overlay : public QWidget {
public:
    Overlay(QWidget* parent, const DayBands& bands)
        : QWidget(parent)
        , bands_(bands) {
        setObjectName("day_bands");
        // The overlay covers the whole viewport; without this it would take the clicks, hovers and
        // wheel turns meant for the table.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override { bands_.paint(*this); }

private:
    const DayBands& bands_;
};

// Keeps the overlay on the viewport's place and redraws it when the rows move under it.
class FollowViewport : public QObject {
public:
    // Owned by the overlay, so the filter goes away together with the widget it moves.
    FollowViewport(QTableView* table, QWidget* overlay)
        : QObject(overlay)
        , table_(table)
        , overlay_(overlay) {
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::Show) {
            // Both widgets are children of the table, so the viewport's geometry can be used as it
            // is.
            overlay_->setGeometry(table_->viewport()->geometry());
            overlay_->raise();
        }
        // The event is only watched; returning true would keep it from the viewport.
        return false;
    }

private:
    QTableView* table_;
    QWidget* overlay_;
};

} // namespace

// The table must have its model and its own column delegates before this runs: the columns are
// counted here, the model's signals are connected here, and a delegate set on a column later would
// replace the wrapper and draw over the band.
DayBands::DayBands(QTableView* table)
    : QObject(table)
    , table_(table) {
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        QAbstractItemDelegate* inner = table->itemDelegateForColumn(column);
        table->setItemDelegateForColumn(
            column,
            new BelowBandDelegate(inner != nullptr ? inner : table->itemDelegate(), *this, table));
    }
    overlay_ = new Overlay(table, *this);
    overlay_->setGeometry(table->viewport()->geometry());
    new FollowViewport(table, overlay_);
    // The overlay paints at positions asked from the table, so whatever moves, resizes or reorders
    // rows must also repaint it.
    auto redraw = [this] { overlay_->update(); };
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, overlay_, redraw);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, overlay_, redraw);
    connect(table->verticalHeader(), &QHeaderView::sectionResized, overlay_, redraw);
    connect(table->model(), &QAbstractItemModel::modelReset, overlay_, redraw);
    connect(table->model(), &QAbstractItemModel::layoutChanged, overlay_, redraw);
}

// Finds the first heading at or after the row by binary search. With headings at rows 0, 5 and 9,
// row 5 gives 24, while row 6 lands on the heading of 9 and gives 0.
int DayBands::band_above(int row) const {
    const auto found = std::lower_bound(headings_.begin(), headings_.end(), row,
                                        [](const DayHeading& heading, int place) {
                                            return heading.row < static_cast<std::size_t>(place);
                                        });
    return found != headings_.end() && found->row == static_cast<std::size_t>(row) ? BAND_HEIGHT
                                                                                   : 0;
}

void DayBands::show(std::vector<DayHeading> headings, std::optional<std::size_t> now_row) {
    QHeaderView* rows = table_->verticalHeader();
    const int count = table_->model()->rowCount();
    const int plain = rows->defaultSectionSize();
    // The sections of rows that start a day no more go back to the plain height.
    for (const DayHeading& old : headings_) {
        const int row = static_cast<int>(old.row);
        if (row < count && rows->sectionSize(row) != plain) {
            rows->resizeSection(row, plain);
        }
    }
    headings_ = std::move(headings);
    now_row_ = now_row;
    for (const DayHeading& heading : headings_) {
        const int row = static_cast<int>(heading.row);
        // With a plain height of 30 a heading row becomes 54. Rows that already have the right
        // height are left alone, as each resize emits sectionResized.
        if (row < count && rows->sectionSize(row) != plain + BAND_HEIGHT) {
            rows->resizeSection(row, plain + BAND_HEIGHT);
        }
    }
    // A change of the now line alone resizes no section, so the repaint has to be asked for here.
    overlay_->update();
}

void DayBands::set_empty_message(const QString& text) {
    if (text != empty_message_) {
        empty_message_ = text;
        overlay_->update();
    }
}

void DayBands::paint(QWidget& on) const {
    QPainter painter(&on);
    const int width = on.width();
    const int count = table_->model()->rowCount();
    // Headings of earlier rows may still be held while the table is empty, so this returns before
    // the bands are drawn.
    if (count == 0) {
        if (!empty_message_.isEmpty()) {
            painter.setPen(GRAY70);
            painter.drawText(on.rect().adjusted(24, 24, -24, -24),
                             Qt::AlignCenter | Qt::TextWordWrap, empty_message_);
        }
        return;
    }
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    for (const DayHeading& heading : headings_) {
        const int row = static_cast<int>(heading.row);
        if (row >= count) {
            break;
        }
        const int top = table_->rowViewportPosition(row);
        // A band that ends above the viewport is skipped: a top of -30 ends at -6. One with a top
        // of -10 is still partly visible and is drawn.
        if (top + BAND_HEIGHT < 0) {
            continue;
        }
        // The headings are sorted, so those after this one lie below the viewport too.
        if (top > on.height()) {
            break;
        }
        const QRect band(0, top, width, BAND_HEIGHT);
        painter.fillRect(band, BAND_COLOUR);
        painter.setPen(BAND_TEXT_COLOUR);
        painter.drawText(band.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(heading.text));
    }
    if (now_row_ && static_cast<int>(*now_row_) < count) {
        const int row = static_cast<int>(*now_row_);
        // The line goes under the row's own band, so the heading stays with its day. For a heading
        // row at 100 it is centred on 124 and fills pixels 123 and 124.
        const int y = table_->rowViewportPosition(row) + band_above(row);
        painter.fillRect(QRect(0, y - 1, width, 2), NOW_LINE_COLOUR);
    }
}

QString first_screen_text(std::string_view source, std::string_view timeframe) {
    // Stays as it is for each time frame other than the three tested below.
    std::string what = "the events of the dates you type";
    if (timeframe == "Today") {
        what = "today's events";
    } else if (timeframe == "This week") {
        what = "this week's events";
    } else if (timeframe == "This month") {
        what = "this month's events";
    }
    return QString::fromStdString("Press Fetch events (F5) to load " + what +
                                  ".\nSource: " + std::string(source));
}

} // namespace tidewell::window
