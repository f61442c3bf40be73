/*
 * Matches a chart to the palette it is given; a window colour exactly as light as its text counts
 * as light.
 */
#include "app/window/common/chart_style.hpp"

#include "app/window/common/dark_style.hpp"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>

namespace tidewell::window {

bool is_dark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

void style_chart(QChartView& view, const QPalette& palette) {
    QChart* chart = view.chart();
    if (!is_dark(palette)) {
        chart->setTheme(QChart::ChartThemeLight);
        return;
    }
    // The theme sets the series colours; the backgrounds and texts are the window's own.
    chart->setTheme(QChart::ChartThemeDark);
    // These follow setTheme, which would otherwise replace them with the theme's own colours.
    chart->setBackgroundBrush(WINDOW_COLOUR);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->setLabelColor(TEXT_COLOUR);
    // Reaches only axes already attached to the chart, so they have to be added before this call.
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(TEXT_COLOUR);
        axis->setGridLineColor(GRAY30);
    }
    view.setBackgroundBrush(WINDOW_COLOUR);
}

} // namespace tidewell::window
