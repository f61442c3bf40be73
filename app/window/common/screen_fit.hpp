#pragma once

#include <QSize>

class QWidget;

namespace tidewell::window {

// Keeps a window whose geometry was restored from the preferences on the screens: no larger
// than the screen it is on (though never made smaller than `built_in`, the size it starts with
// when nothing is restored), with its top-left corner on that screen. A saved geometry is only
// bytes in a file; taken as it is, 2,000,000,000 pixels square makes a window of Qt's largest
// size, whose backing store alone takes gigabytes.
void keep_on_screens(QWidget& window, QSize built_in);

} // namespace tidewell::window
