#pragma once

#include <QPalette>

class QChartView;

namespace tidewell::window {

// A palette whose window colour is darker than its text: the window's dark appearance.
bool is_dark(const QPalette& palette);

// Gives a chart the look of the window around it: under a dark palette the dark theme on the
// window's colours, otherwise Qt's light theme.
void style_chart(QChartView& view, const QPalette& palette);

} // namespace tidewell::window
