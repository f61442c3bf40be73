#pragma once

#include <QDialog>

class QTableWidget;

namespace tidewell::window {

// "Keyboard shortcuts": WINDOW_SHORTCUTS as a two-column table, keys and what they do.
class ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QWidget* parent);

    QTableWidget* table = nullptr;
};

} // namespace tidewell::window
