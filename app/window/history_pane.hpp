#pragma once

#include "app/core/history_archive.hpp"
#include "app/core/history_figures.hpp"

#include <QDialog>
#include <QString>
#include <chrono>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tidewell::window {

// The releases of one indicator from the history archive, newest first: the list, a chart of
// the actual against the consensus over time, the figures, and the list's CSV export. With no
// release, it says so instead.
class HistoryPane : public QDialog {
    Q_OBJECT

public:
    // `title` names the indicator; `releases` come newest first; `now` decides which release is
    // still to come.
    HistoryPane(QWidget* parent, const QString& title,
                std::vector<history::ArchivedRelease> releases, std::chrono::sys_seconds now);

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

private:
    void build_list();
    void build_chart();

    std::vector<history::ArchivedRelease> releases_;
    history::ReleaseFigures figures_;
};

// The figures as the pane writes them, one line each.
QString figures_text(const history::ReleaseFigures& figures);

} // namespace tidewell::window
