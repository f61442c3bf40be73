#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tidewell::window {

class ShortcutsDialog;

// What the window's own keys act on.
struct ShortcutTargets {
    QLineEdit* search_entry = nullptr; // Ctrl+F
    QWidget* page = nullptr;           // whose widgets the keys take precedence over
    std::function<void()> fetch;       // F5, Ctrl+R
    std::function<void()> export_csv;  // Ctrl+E
    std::function<void()> quit;        // Ctrl+Q
};

// The window's keyboard shortcuts and their list: F1 or the "?" button at the right of the tab
// bar open "Keyboard shortcuts", raised when already open.
class WindowShortcuts : public QObject {
    Q_OBJECT

public:
    // Puts the "?" button into the corner of `tabs`.
    WindowShortcuts(QWidget* window, QTabWidget* tabs);

    // The keys, once the widgets they act on are built.
    void install(ShortcutTargets targets);
    void show_list();

    QToolButton* const help_button;
    QPointer<ShortcutsDialog> dialog; // the open shortcut list, if any

private:
    QWidget* window_;
    ShortcutTargets targets_;
};

} // namespace tidewell::window
