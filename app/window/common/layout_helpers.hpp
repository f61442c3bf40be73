#pragma once

#include <QFont>
#include <QMargins>
#include <Qt>

class QGridLayout;
class QVBoxLayout;

class QBoxLayout;
class QFrame;
class QWidget;

namespace tidewell::window {

// The width of every panel of the Settings page.
inline constexpr int SETTINGS_PANEL_WIDTH = 520;

// Adds `child` to a vertical or horizontal box with empty space around it, the way a grid
// cell with padding places it; `alignment` 0 fills the width.
void add_padded(QBoxLayout* layout, QWidget* child, QMargins space, Qt::Alignment alignment = {},
                int stretch = 0);

// A panel with rounded corners in the dark frame colour.
QFrame* rounded_panel(QWidget* parent, const char* name);

// A new panel at the end of the Settings page's column `panels`, laid out as a grid of rows:
// titles in column 0, the choices in column 1 taking the spare width.
QGridLayout* add_settings_panel(QVBoxLayout* panels, const char* name);

QFont pixel_font(int pixels, bool bold = false);

} // namespace tidewell::window
