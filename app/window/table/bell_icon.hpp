#pragma once

#include <QIcon>

namespace tidewell::window {

// The small bell that marks a watched row and stands for alerts: drawn, so it looks the same
// whatever icon theme and fonts the desktop has.
const QIcon& bell_icon();

} // namespace tidewell::window
