/*
 * Creates the window's shortcuts and the help button, and opens the shortcut list. The button
 * works from construction on; the keys work after install, which stores the targets first and then
 * creates shortcuts whose actions look the targets up through this object when a key is pressed.
 * Both widget pointers and the three callbacks must therefore be set in what install is given.
 */
#include "app/window/settings/window_shortcuts.hpp"

#include "app/window/settings/shortcuts_dialog.hpp"
#include "app/window/settings/window_keys.hpp"

#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

namespace tidewell::window {

WindowShortcuts::WindowShortcuts(QWidget* window, QTabWidget* tabs)
    : QObject(window)
    , help_button(new QToolButton(tabs))
    , window_(window) {
    help_button->setText("?");
    help_button->setToolTip("Keyboard shortcuts (F1)");
    help_button->setAutoRaise(true);
    connect(help_button, &QToolButton::clicked, this, [this] { show_list(); });
    tabs->setCornerWidget(help_button, Qt::TopRightCorner);
}

void WindowShortcuts::install(ShortcutTargets targets) {
    targets_ = std::move(targets);
    // The shortcuts belong to the window, so that they work wherever its focus is.
    auto on_keys = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, window_);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    on_keys(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        targets_.search_entry->setFocus(Qt::ShortcutFocusReason);
        targets_.search_entry->selectAll();
    });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        on_keys(keys, [this] { targets_.fetch(); });
    }
    on_keys(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { targets_.export_csv(); });
    on_keys(QKeySequence(Qt::Key_F1), [this] { show_list(); });
    on_keys(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { targets_.quit(); });
    // It looks up the window's shortcuts when a key is pressed, not here, so ones added later are
    // covered too. The window owns it.
    new ShortcutPrecedence(window_, targets_.page);
    clear_on_escape(targets_.search_entry);
}

void WindowShortcuts::show_list() {
    // The dialog deletes itself when closed and the QPointer then turns null, so the next call
    // builds a new one.
    if (!dialog) {
        dialog = new ShortcutsDialog(window_);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace tidewell::window
