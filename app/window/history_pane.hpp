#pragma once

#include "app/core/history_archive.hpp"
#include "app/core/history_figures.hpp"
#include "app/window/history_fill_bar.hpp"

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tidewell::window {

// "Fill history" in the pane: the fill, and how the pane reads its indicator's releases again
// (newest first) once a fill is in.
struct HistoryPaneFill {
    HistoryFillSetup setup;
    std::function<std::vector<history::ArchivedRelease>()> reload;
};

// The releases of one indicator from the history archive, newest first: the list, a chart of
// the actual against the consensus over time, the figures, and the list's CSV export. With no
// release, it says so instead. Given a fill, it offers "Fill history" and shows what it added.
class HistoryPane : public QDialog {
    Q_OBJECT

public:
    // `title` names the indicator; `releases` come newest first; `now` decides which release is
    // still to come.
    HistoryPane(QWidget* parent, const QString& title,
                std::vector<history::ArchivedRelease> releases, std::chrono::sys_seconds now,
                std::optional<HistoryPaneFill> fill = std::nullopt);

    // Asks for a file and writes the list there as CSV.
    void export_csv();

    const std::vector<history::ArchivedRelease>& releases() const { return releases_; }
    const history::ReleaseFigures& figures() const { return figures_; }

    // Widgets; those a pane without releases has not are null.
    QLabel* heading = nullptr;
    QLabel* empty_label = nullptr;
    QLabel* figures_label = nullptr;
    QChartView* chart_view = nullptr;
    QTableWidget* list = nullptr;
    QPushButton* export_button = nullptr;
    QLabel* status_label = nullptr;
    HistoryFillBar* fill_bar = nullptr;

private:
    // The part under the heading that depends on the releases, made again after a fill.
    void build_body();
    void build_list(QWidget* body);
    void build_chart(QWidget* body);
    void reload();

    std::vector<history::ArchivedRelease> releases_;
    history::ReleaseFigures figures_;
    std::chrono::sys_seconds now_;
    std::optional<HistoryPaneFill> fill_;
    QWidget* body_ = nullptr;
};

// The figures as the pane writes them, one line each.
QString figures_text(const history::ReleaseFigures& figures);

} // namespace tidewell::window
