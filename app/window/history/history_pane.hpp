#pragma once

#include "app/core/history/history_archive.hpp"
#include "app/core/history/history_figures.hpp"
#include "app/core/history/history_shown.hpp"
#include "app/core/history/history_slice.hpp"
#include "app/window/history/history_fill_bar.hpp"

#include <QDialog>
#include <QFutureWatcher>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tidewell::window {

// How a pane reads the newest `count` releases of its indicator. It runs on a worker thread,
// so it opens its own connection (history::read_indicator_slice); it throws
// history::ArchiveError.
using HistoryPaneRead = std::function<history::IndicatorSlice(std::size_t count)>;

// "GDP q/q (AUD, Forex Factory)": the name, then the currency and source that are known.
QString indicator_title(const std::string& name, const std::string& currency,
                        const std::string& source);

// The releases of one indicator from the history archive, newest first: the list (each release's
// surprise against the indicator's other releases beside its values), a chart of
// the actual against the consensus over time, the figures, and the list's CSV export. The
// releases are read off the window's thread, the newest history::SLICE_RELEASES of them at
// first and as many more each time the user asks; the figures are those of the releases read.
// Meanwhile it says "Loading…"; a read that fails says why. With no release, it says so
// instead. Given a fill, it offers "Fill history" and shows what it added.
class HistoryPane : public QDialog {
    Q_OBJECT

public:
    // `title` names the indicator until the archive names it; `now` decides which release is
    // still to come; `times` is how the window shows times. Reading starts at once.
    HistoryPane(QWidget* parent, const QString& title, HistoryPaneRead read,
                std::chrono::sys_seconds now, history::TimesShown times = {},
                std::optional<HistoryFillSetup> fill = std::nullopt);
    ~HistoryPane() override;

    // Asks for a file and writes the list there as CSV.
    void export_csv();

    // Reads the releases shown again (after a fill), or as many more as a slice holds.
    void reload();
    void load_older();

    const std::vector<history::ArchivedRelease>& releases() const { return releases_; }
    const history::ReleaseFigures& figures() const { return figures_; }
    // A read is under way.
    bool loading() const { return watcher_ != nullptr; }

    // Widgets; those a pane without releases has not are null.
    QLabel* heading = nullptr;
    QLabel* loading_label = nullptr; // while the first read runs
    QLabel* failure_label = nullptr; // when the first read failed
    QLabel* empty_label = nullptr;
    QLabel* figures_label = nullptr;
    QLabel* zone_label = nullptr; // which zone the listed times are in
    QChartView* chart_view = nullptr;
    QTableWidget* list = nullptr;
    QPushButton* export_button = nullptr;
    QPushButton* older_button = nullptr; // when the archive holds older releases
    QLabel* status_label = nullptr;
    HistoryFillBar* fill_bar = nullptr;

private:
    struct ReadOutcome {
        std::optional<history::IndicatorSlice> slice;
        QString failure;
    };

    void start_read(std::size_t count);
    void take(const ReadOutcome& outcome);
    // The part under the heading that depends on the releases, made again after each read.
    void build_body();
    void build_list(QWidget* body);
    void build_chart(QWidget* body);

    HistoryPaneRead read_;
    std::vector<history::ArchivedRelease> releases_;
    bool older_ = false;
    bool read_once_ = false;
    QString failure_; // of the last read, when it failed
    history::ReleaseFigures figures_;
    history::SurpriseSums surprises_;
    history::ReleaseUnit unit_;
    history::TimesShown times_;
    std::chrono::sys_seconds now_;
    std::optional<HistoryFillSetup> fill_;
    QWidget* body_ = nullptr;
    QFutureWatcher<ReadOutcome>* watcher_ = nullptr;
};

// The figures as the pane writes them, one line each: numbers in `unit`, times as `times`
// shows them.
QString figures_text(const history::ReleaseFigures& figures, const history::ReleaseUnit& unit,
                     const history::TimesShown& times);

} // namespace tidewell::window
