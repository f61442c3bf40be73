/*
 * Draws a bell with QPainter and hands it out as one shared icon, which holds the drawing at three
 * sizes.
 */
#include "app/window/table/bell_icon.hpp"

#include "app/window/common/dark_style.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tidewell::window {
namespace {

QPixmap bell(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a grid of 16 by 16 units. At size 64 the factor is 4, so the top at
    // 1.5 lands on pixel 6.
    painter.scale(size / 16.0, size / 16.0);
    QPainterPath body;
    body.moveTo(8, 1.5);
    body.cubicTo(4.8, 1.5, 3.5, 4.2, 3.5, 7);
    body.lineTo(3.5, 10);
    body.lineTo(2, 12);
    body.lineTo(14, 12);
    body.lineTo(12.5, 10);
    body.lineTo(12.5, 7);
    body.cubicTo(12.5, 4.2, 11.2, 1.5, 8, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(BELL_COLOUR);
    painter.drawPath(body);
    painter.drawEllipse(QPointF(8, 13.6), 1.7, 1.7);
    return pixmap;
}

} // namespace

const QIcon& bell_icon() {
    // Drawn at the first call and kept; QPixmap needs the QGuiApplication to exist by then.
    static const QIcon icon = [] {
        QIcon made;
        for (const int size : {16, 32, 64}) {
            made.addPixmap(bell(size));
        }
        return made;
    }();
    return icon;
}

} // namespace tidewell::window
