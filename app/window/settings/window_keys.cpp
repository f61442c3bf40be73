/*
 * Two event filters decide who gets a key before Qt's shortcut handling does. Qt first sends the
 * focused widget a ShortcutOverride event: accepted, the key goes to the widget as a key press;
 * ignored, it can trigger a shortcut. ShortcutPrecedence, installed on the application, withholds
 * that event from the page's widgets, while ClearOnEscape, installed on one line edit, accepts it.
 */
#include "app/window/settings/window_keys.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace tidewell::window {
namespace {

bool chorded_or_function_key(const QKeyEvent& key) {
    // Shift is left out, so Shift+A counts as typing, while Shift+F5 still passes as a function
    // key.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (key.modifiers() & chord) != 0 || (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35);
}

bool matches_shortcut_of(const QWidget* window, const QKeyEvent& key) {
    // The keypad flag is dropped so that Ctrl+5 on the keypad compares equal to a shortcut on
    // Ctrl+5.
    const QKeySequence pressed(
        QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key.key())));
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->isEnabled() && shortcut->keys().contains(pressed)) {
            return true;
        }
    }
    return false;
}

class ClearOnEscape : public QObject {
public:
    explicit ClearOnEscape(QLineEdit* entry)
        : QObject(entry)
        , entry_(entry) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != entry_ ||
            (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
            entry_->text().isEmpty()) {
            return false;
        }
        // Claiming the override keeps a window shortcut on Esc from taking the key.
        event->accept();
        // The override event just claims Esc; the key press that follows does the clearing.
        if (event->type() == QEvent::KeyPress) {
            entry_->clear();
        }
        return true;
    }

private:
    QLineEdit* entry_;
};

} // namespace

ShortcutPrecedence::ShortcutPrecedence(QWidget* window, QWidget* page)
    : QObject(window)
    , window_(window)
    , page_(page) {
    // Installed on the application because the filter must see the event before whichever page
    // widget has the focus.
    QApplication::instance()->installEventFilter(this);
}

bool ShortcutPrecedence::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (widget == nullptr || !page_->isAncestorOf(widget) || !chorded_or_function_key(*key) ||
        !matches_shortcut_of(window_, *key)) {
        return false;
    }
    // Unclaimed, the key goes on to the shortcut map and so to the window's shortcut.
    event->ignore();
    // Returning true keeps the widget from seeing the event, so it cannot accept it.
    return true;
}

void clear_on_escape(QLineEdit* entry) {
    entry->installEventFilter(new ClearOnEscape(entry));
}

} // namespace tidewell::window
