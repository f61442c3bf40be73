#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

namespace tidewell::window {

// Gives the window's own shortcuts precedence over the widgets of one page. A line edit on an
// X11 desktop, for instance, claims Ctrl+E and Ctrl+F for moving its cursor, so without this the
// window's Ctrl+E did nothing whenever the search box had the focus. Only chorded keys and
// function keys are taken: plain keys (typing, Esc, Enter, arrows) stay with the widget.
class ShortcutPrecedence : public QObject {
public:
    // Watches the application's events for as long as `window` lives.
    ShortcutPrecedence(QWidget* window, QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* page_;
};

// Esc in `entry` clears it while it holds text. An empty entry leaves Esc to the window.
void clear_on_escape(QLineEdit* entry);

} // namespace tidewell::window
