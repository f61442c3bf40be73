#pragma once

#include <QColor>

class QLabel;

namespace tidewell {

// The colour a label's text is drawn in.
QColor text_colour(const QLabel* label);
void set_text_colour(QLabel* label, const QColor& colour);

} // namespace tidewell
