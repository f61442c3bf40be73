/*
 * Reads and sets a label's text colour through the WindowText role of its palette.
 */
#include "app/window/common/text_colour.hpp"

#include <QLabel>
#include <QPalette>

namespace tidewell {

QColor text_colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void set_text_colour(QLabel* label, const QColor& colour) {
    // Starts from the label's current palette to keep its other roles. Without a colour group,
    // setColor changes the active, inactive and disabled states alike.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace tidewell
