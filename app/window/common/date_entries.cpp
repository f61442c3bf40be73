/*
 * Reads dates out of line edits and lets the user pick one from a month calendar instead of typing
 * it. The entry's text is the only place a date is kept: opening the calendar parses it, picking a
 * day writes it back, and reading the entries parses it afresh. The popup object and its calendar
 * are both children of the entry, so they go away with it and need no other owner.
 */
#include "app/window/common/date_entries.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "app/window/common/dark_style.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace tidewell::window {
namespace {

// The object name set in open() and searched for in open_calendar_popup(); both must use the same
// one, or an open calendar is not found.
constexpr const char* POPUP_NAME = "date_popup";

std::optional<CalendarDate> entered_date(const QLineEdit& entry) {
    return parse_date(base::text::trim(entry.text().toStdString()));
}

QDate to_qdate(CalendarDate date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// A small page of a wall calendar: a frame with a band on top. It stays dimmer than the
// entry's text, and dimmer still while the entry is disabled.
QPixmap calendar_page(const QColor& ink) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(ink);
    painter.drawRect(1, 2, 13, 12);
    // With a one-pixel pen drawRect covers one pixel more than the width it is given, here columns
    // 1 to 14, so the filled band is 14 wide to end flush with the frame.
    painter.fillRect(1, 2, 14, 4, ink);
    for (int x : {4, 8, 11}) {
        painter.drawPoint(x, 9);
        painter.drawPoint(x, 12);
    }
    return pixmap;
}

QIcon calendar_icon() {
    QIcon icon(calendar_page(PLACEHOLDER_COLOUR));
    icon.addPixmap(calendar_page(DISABLED_PLACEHOLDER_COLOUR), QIcon::Disabled);
    return icon;
}

class CalendarPopup : public QObject {
public:
    explicit CalendarPopup(QLineEdit* entry)
        : QObject(entry)
        , entry_(entry) {
        auto* action = entry->addAction(calendar_icon(), QLineEdit::TrailingPosition);
        action->setToolTip("Pick a date (Alt+Down)");
        connect(action, &QAction::triggered, this, [this] { open(); });
        entry->installEventFilter(this);
    }

protected:
    // Sees the entry's events before the entry does. Returning true keeps Alt+Down from it;
    // everything else is passed on, which leaves typing untouched. The modifiers must be exactly
    // Alt, so Shift+Alt+Down is passed on as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == entry_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
                open();
                return true;
            }
        }
        return false;
    }

private:
    void open() {
        if (!entry_->isEnabled()) {
            return;
        }
        // Built at the first opening and then reused, since pick() only hides it. The QPointer
        // turns null if the calendar is destroyed, and the next opening then builds a new one.
        if (popup_ == nullptr) {
            popup_ = new QCalendarWidget(entry_);
            popup_->setObjectName(POPUP_NAME);
            // Makes the child a top-level window that closes on a click outside it; this is also
            // why it is placed in screen coordinates below.
            popup_->setWindowFlags(Qt::Popup);
            popup_->setGridVisible(false);
            connect(popup_, &QCalendarWidget::clicked, this, &CalendarPopup::pick);
            // Clicks come through the first signal and the Enter key through this one. Running
            // pick() twice for the same day leaves the same text.
            connect(popup_, &QCalendarWidget::activated, this, &CalendarPopup::pick);
        }
        // Set at each opening, because the text may have been edited since the last one.
        popup_->setSelectedDate(
            to_qdate(entered_date(*entry_).value_or(base::clock::local_today())));
        popup_->adjustSize();
        popup_->move(entry_->mapToGlobal(QPoint(0, entry_->height())));
        popup_->show();
        popup_->setFocus(Qt::PopupFocusReason);
    }

    void pick(QDate date) {
        // The text takes a form such as 2024-03-05. setText emits textChanged but not textEdited,
        // so only listeners to the former hear of a picked day.
        entry_->setText(date.toString(Qt::ISODate));
        popup_->hide();
        entry_->setFocus(Qt::PopupFocusReason);
    }

    QLineEdit* entry_;
    QPointer<QCalendarWidget> popup_;
};

} // namespace

EnteredDates read_date_entries(const QLineEdit& start_entry, const QLineEdit& end_entry) {
    return {entered_date(start_entry), entered_date(end_entry)};
}

void add_calendar_popup(QLineEdit* entry) {
    // The entry owns the new object through its QObject parent. Call this once per entry: a second
    // call would add another button and another filter.
    new CalendarPopup(entry);
}

QWidget* open_calendar_popup(const QLineEdit* entry) {
    auto* popup = entry->findChild<QCalendarWidget*>(POPUP_NAME, Qt::FindDirectChildrenOnly);
    // A hidden calendar is still a child of the entry, so finding it is not enough.
    return popup != nullptr && popup->isVisible() ? popup : nullptr;
}

} // namespace tidewell::window
