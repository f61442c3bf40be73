/*
 * Builds the repeated pieces of the window's layouts: padded cells, rounded panels, fonts sized in
 * pixels and settings grids. Widgets made here get their parent from the layout or argument passed
 * in, so a layout should already be set on its widget; until then its parentWidget() is null.
 */
#include "app/window/common/layout_helpers.hpp"

#include "app/window/common/dark_style.hpp"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tidewell::window {

void add_padded(QBoxLayout* layout, QWidget* child, QMargins space, Qt::Alignment alignment,
                int stretch) {
    // The space belongs to this wrapper's own layout, so it surrounds this child alone. Adding the
    // child there also makes the wrapper its parent.
    auto* cell = new QWidget(layout->parentWidget());
    auto* cell_layout = new QVBoxLayout(cell);
    cell_layout->setContentsMargins(space);
    cell_layout->setSpacing(0);
    cell_layout->addWidget(child, 1, alignment);
    layout->addWidget(cell, stretch);
}

QFrame* rounded_panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // Built from the same name as the object name. That one is read as UTF-8 and this one as
    // Latin-1, so they agree only for ASCII names.
    panel->setStyleSheet(rounded_panel_style(QString::fromLatin1(name)));
    return panel;
}

QFont pixel_font(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    // Condensed faces where the system has them: the sidebar title must fit its fixed width.
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QGridLayout* add_settings_panel(QVBoxLayout* panels, const char* name) {
    auto* panel = rounded_panel(panels->parentWidget(), name);
    panel->setFixedWidth(SETTINGS_PANEL_WIDTH);
    panels->addWidget(panel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace tidewell::window
