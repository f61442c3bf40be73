/*
 * Shrinks a window to the limit set by one screen, then moves it there. The size comes first
 * because the limits on the position depend on it.
 */
#include "app/window/common/screen_fit.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tidewell::window {

void keep_on_screens(QWidget& window, QSize built_in) {
    const QScreen* screen = QGuiApplication::screenAt(window.geometry().topLeft());
    // No screen is found when the corner lies outside them all, as after a monitor was unplugged.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The larger value wins in each direction: 1280x700 available and 1000x800 built in allow
    // 1280x800.
    const QSize largest = available.size().expandedTo(built_in);
    window.resize(window.size().boundedTo(largest));
    // The frame's corner on the screen; when the window is wider than the screen, its left edge.
    const QRect frame = window.frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide starting at 0, a
    // frame 800 wide gets an x from 0 to 1120. The inner max keeps the upper limit from falling
    // below the lower one, which std::clamp does not allow.
    const int x = std::clamp(frame.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - frame.height()));
    window.move(x, y);
}

} // namespace tidewell::window
