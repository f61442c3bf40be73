/*
 * Fills a read-only two-column table from WINDOW_SHORTCUTS and sizes it to its contents, so a new
 * entry in that array appears with no change here. The table is filled first, then its columns are
 * fitted, and only then is it measured for the minimum size.
 */
#include "app/window/settings/shortcuts_dialog.hpp"

#include "app/window/settings/shortcut_list.hpp"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell::window {
namespace {

// Passes the length along because a string_view need not end in a null character.
QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ShortcutsDialog::ShortcutsDialog(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Keyboard shortcuts");
    auto* layout = new QVBoxLayout(this);

    table = new QTableWidget(static_cast<int>(WINDOW_SHORTCUTS.size()), 2, this);
    table->setHorizontalHeaderLabels({"Keys", "Action"});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setWordWrap(false);
    for (std::size_t i = 0; i < WINDOW_SHORTCUTS.size(); ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(text_of(WINDOW_SHORTCUTS[i].keys)));
        table->setItem(row, 1, new QTableWidgetItem(text_of(WINDOW_SHORTCUTS[i].action)));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so it emits rejected and not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Measured after the columns were fitted; earlier, the header would still report default
    // widths.
    const int width = table->horizontalHeader()->length() + 2 * table->frameWidth();
    const int height = table->horizontalHeader()->height() + table->verticalHeader()->length() +
                       2 * table->frameWidth();
    // A measured width of 430 becomes 520, while 610 stays.
    table->setMinimumSize(std::max(width, 520), height);
}

} // namespace tidewell::window
