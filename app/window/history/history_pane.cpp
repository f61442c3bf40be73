/*
 * Shows one indicator's archived releases in a dialog filled by background reads. start_read()
 * runs the reader on a worker thread, take() stores its outcome on the window's thread, and
 * build_body() makes the part under the heading anew from that state. Reloading after a fill and
 * loading older releases go the same way and differ only in the count they ask for. One read is
 * watched at a time, and a failed one leaves the releases already held in place. The list, chart,
 * figures and CSV all draw on that one vector.
 */
#include "app/window/history/history_pane.hpp"

#include "app/core/history/history_lines.hpp"
#include "app/core/files/user_file.hpp"
#include "app/core/zones/zone_conversion.hpp"
#include "app/window/common/chart_style.hpp"
#include "app/window/common/prompts.hpp"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace tidewell::window {
namespace {

QString text_of(const std::string& text) {
    return QString::fromStdString(text);
}

// Where a release sits on the chart's time axis: its instant, else noon UTC of its date.
std::optional<QDateTime> chart_time(const history::ArchivedRelease& release) {
    using namespace std::chrono;
    std::optional<sys_seconds> instant = release.utc;
    if (!instant && release.row._date) {
        instant = sys_days{*release.row._date} + hours{12};
    }
    // With neither an instant nor a date there is no place on the axis, and build_chart() leaves
    // the release out.
    if (!instant) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(instant->time_since_epoch().count(), Qt::UTC);
}

} // namespace

// mean_surprise and surprise_deviation are read only when at least one release was compared, and
// both must be set then. The last and next release do not depend on that, so they can follow the
// line saying nothing could be compared.
QString figures_text(const history::ReleaseFigures& figures, const history::ReleaseUnit& unit,
                     const history::TimesShown& times) {
    const auto when_text = [&times](const history::ArchivedRelease& release) {
        return text_of(history::shown_when(release, times));
    };
    QStringList lines;
    if (figures.compared() == 0) {
        lines << "No release has both an actual and a consensus number.";
    } else {
        lines << QString("Beat the consensus %1, missed %2, matched %3 of %4 releases.")
                     .arg(figures.beats)
                     .arg(figures.misses)
                     .arg(figures.matches)
                     .arg(figures.compared());
        lines << QString("Actual minus consensus: mean %1, standard deviation %2.")
                     .arg(text_of(history::unit_text(*figures.mean_surprise, unit, true)))
                     .arg(text_of(history::unit_text(*figures.surprise_deviation, unit)));
    }
    if (figures.last_release) {
        lines << QString("Last release: %1, actual %2.")
                     .arg(when_text(*figures.last_release))
                     .arg(text_of(history::shown_value(figures.last_release->actual)));
    }
    lines << (figures.next_release
                  ? QString("Next scheduled: %1.").arg(when_text(*figures.next_release))
                  : QString("Next scheduled: not known."));
    return lines.join('\n');
}

// Empty parts take their separator with them: without a currency the title is "GDP q/q (Forex
// Factory)", and with neither part it is the bare name.
QString indicator_title(const std::string& name, const std::string& currency,
                        const std::string& source) {
    QStringList about;
    for (const std::string* part : {&currency, &source}) {
        if (!part->empty()) {
            about << QString::fromStdString(*part);
        }
    }
    QString title = QString::fromStdString(name);
    if (!about.isEmpty()) {
        title += " (" + about.join(", ") + ")";
    }
    return title;
}

// The first build_body() puts up the loading text, the fill bar goes in below it, and only then
// does the read start. The pane deletes itself on close, so a holder needs a QPointer or the like.
HistoryPane::HistoryPane(QWidget* parent, const QString& title, HistoryPaneRead read,
                         std::chrono::sys_seconds now, history::TimesShown times,
                         std::optional<HistoryFillSetup> fill)
    : QDialog(parent)
    , read_(std::move(read))
    , times_(std::move(times))
    , now_(now)
    , fill_(std::move(fill)) {
    setWindowTitle("History: " + title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    build_body();
    if (fill_) {
        fill_bar = new HistoryFillBar(this, *fill_);
        connect(fill_bar, &HistoryFillBar::filled, this, &HistoryPane::reload);
        layout->addWidget(fill_bar);
    }
    resize(fill_ ? 640 : 420, fill_ ? 160 : 120);
    start_read(history::SLICE_RELEASES);
}

// A read still running finishes on its worker and is dropped.
HistoryPane::~HistoryPane() = default;

// Keeps the older releases the user has loaded, and asks for a full slice when fewer or none are
// held.
void HistoryPane::reload() {
    start_read(std::max(releases_.size(), history::SLICE_RELEASES));
}

// The count is a total from the newest release, not an offset: with one full slice shown this asks
// for two, and the result replaces the vector.
void HistoryPane::load_older() {
    start_read(releases_.size() + history::SLICE_RELEASES);
}

void HistoryPane::start_read(std::size_t count) {
    // A newer read supersedes one under way: its watcher goes, and with it its result.
    delete watcher_;
    watcher_ = new QFutureWatcher<ReadOutcome>(this);
    QFutureWatcher<ReadOutcome>* watcher = watcher_;
    // Connected before setFuture(), so a read that ends at once is still noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const ReadOutcome outcome = watcher->result();
        // The watcher is the sender of the signal being handled, so it is not deleted on the spot.
        // Clearing watcher_ keeps the next start_read() from deleting it again and makes loading()
        // false before take() runs.
        watcher->deleteLater();
        watcher_ = nullptr;
        take(outcome);
    });
    // Off until take() rebuilds the body, which makes a new button if older releases remain.
    if (older_button) {
        older_button->setEnabled(false);
    }
    // The lambda owns copies of the reader and the count and touches nothing of the pane, so it
    // may outlast it. A std::exception becomes text here; left alone, it would surface from
    // watcher->result() on the window's thread.
    watcher->setFuture(QtConcurrent::run([read = read_, count]() -> ReadOutcome {
        try {
            return {read(count), QString()};
        } catch (const std::exception& error) {
            return {std::nullopt, QString::fromUtf8(error.what())};
        }
    }));
}

void HistoryPane::take(const ReadOutcome& outcome) {
    const bool was_empty = releases_.empty();
    if (outcome.slice) {
        failure_.clear();
        if (const auto& indicator = outcome.slice->indicator) {
            const QString title =
                indicator_title(indicator->name, indicator->currency, indicator->source);
            setWindowTitle("History: " + title);
            heading->setText(title);
        }
        releases_ = outcome.slice->releases;
        older_ = outcome.slice->older;
        surprises_ = outcome.slice->surprises;
        // Both are derived from the new releases_, so they come after it. now_ is fixed when the
        // pane is made, so what counts as still to come is judged by the same instant in each
        // read.
        figures_ = history::release_figures(releases_, now_);
        unit_ = history::release_unit(releases_);
    } else {
        // What was shown stays, with the reason it is not newer.
        failure_ = "The history could not be read: " + outcome.failure;
    }
    // Set even after a failure, and before build_body(), which would otherwise go on saying that
    // it is loading.
    read_once_ = true;
    build_body();
    // Grows when releases replace an empty pane, and does not shrink one the user has enlarged:
    // 640 by 160 becomes 760 by 640, while 900 by 700 stays.
    if (was_empty && !releases_.empty()) {
        resize(std::max(width(), 760), std::max(height(), 640));
    }
}

// Makes the new body in full, then swaps it for the old one. The widget pointers are cleared first
// because they point into the old body; those the chosen branch does not set stay null.
void HistoryPane::build_body() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    loading_label = nullptr;
    failure_label = nullptr;
    empty_label = nullptr;
    figures_label = nullptr;
    zone_label = nullptr;
    chart_view = nullptr;
    list = nullptr;
    export_button = nullptr;
    older_button = nullptr;
    status_label = nullptr;

    // A failed read gets a body of its own only when there are no releases to show. With releases
    // held, the last branch is taken and the failure goes to its status label.
    if (!read_once_) {
        loading_label = new QLabel("Loading\u2026", body);
        column->addWidget(loading_label);
    } else if (releases_.empty() && !failure_.isEmpty()) {
        failure_label = new QLabel(failure_, body);
        failure_label->setTextFormat(Qt::PlainText);
        failure_label->setWordWrap(true);
        column->addWidget(failure_label);
    } else if (releases_.empty()) {
        empty_label = new QLabel("No releases of this event are in the history yet.", body);
        column->addWidget(empty_label);
    } else {
        figures_label = new QLabel(figures_text(figures_, unit_, times_), body);
        figures_label->setTextFormat(Qt::PlainText);
        column->addWidget(figures_label);
        // build_chart() sets chart_view, and build_list() sets list and zone_label, so each must
        // run before those widgets are added to the column.
        build_chart(body);
        column->addWidget(chart_view, 1);
        build_list(body);
        column->addWidget(zone_label);
        column->addWidget(list, 1);

        auto* bottom = new QHBoxLayout;
        status_label = new QLabel(body);
        status_label->setTextFormat(Qt::PlainText);
        if (!failure_.isEmpty()) {
            status_label->setText(failure_);
        } else if (older_) {
            status_label->setText(QString("The newest %1 releases; the figures are theirs.")
                                      .arg(static_cast<qulonglong>(releases_.size())));
        }
        bottom->addWidget(status_label, 1);
        if (older_) {
            older_button = new QPushButton("Load older releases", body);
            connect(older_button, &QPushButton::clicked, this, &HistoryPane::load_older);
            bottom->addWidget(older_button);
        }
        export_button = new QPushButton("Export CSV", body);
        connect(export_button, &QPushButton::clicked, this, &HistoryPane::export_csv);
        bottom->addWidget(export_button);
        column->addLayout(bottom);
    }
    // Replacing keeps the body's place above the fill bar, which appending would not; the first
    // call can append because the fill bar does not exist yet.
    if (body_) {
        layout->replaceWidget(body_, body);
        delete body_;
    } else {
        layout->addWidget(body, 1);
    }
    body_ = body;
}

void HistoryPane::build_list(QWidget* body) {
    // The list's columns are those of its CSV export, then the surprise, which the export leaves
    // out: it is a figure of the archive as it is now, not of the release.
    const int surprise_column = static_cast<int>(history::RELEASE_COLUMNS.size());
    list = new QTableWidget(static_cast<int>(releases_.size()), surprise_column + 1, body);
    QStringList headings;
    for (const std::string_view column : history::RELEASE_COLUMNS) {
        headings << QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
    }
    headings << "Surprise";
    list->setHorizontalHeaderLabels(headings);
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    std::vector<EventRow> shown_rows;
    shown_rows.reserve(releases_.size());
    for (std::size_t row = 0; row < releases_.size(); ++row) {
        history::ReleaseLine line = history::release_line(releases_[row]);
        // The list shows when as the table does; its CSV export keeps the published form.
        const EventRow& shown = shown_rows.emplace_back(history::row_shown(releases_[row], times_));
        // The first two columns are overwritten with the date and time as shown; the others stay
        // as release_line() gave them.
        line[0] = history::shown_date(shown);
        line[1] = history::shown_time(shown, times_.clock);
        for (std::size_t column = 0; column < line.size(); ++column) {
            list->setItem(static_cast<int>(row), static_cast<int>(column),
                          new QTableWidgetItem(text_of(line[column])));
        }
        const auto surprise = history::release_surprise(surprises_, releases_[row]);
        list->setItem(static_cast<int>(row), surprise_column,
                      new QTableWidgetItem(surprise ? text_of(history::surprise_text(*surprise))
                                                    : QString()));
    }
    zone_label = new QLabel(text_of(time_zone_caption(shown_rows)), body);
    zone_label->setTextFormat(Qt::PlainText);
}

void HistoryPane::build_chart(QWidget* body) {
    auto* actual = new QLineSeries;
    actual->setName("Actual");
    auto* consensus = new QLineSeries;
    consensus->setName("Consensus");
    // The values are drawn in their unit ("243K" is 243), so the axis reads as the page does.
    std::optional<std::pair<qreal, qreal>> times;
    std::optional<std::pair<double, double>> values;
    // An unset range means no point yet. The first value makes both ends, so 243 gives 243 to 243,
    // and a following 238 gives 238 to 243.
    const auto widen = [](auto& range, auto value) {
        range = range ? std::pair{std::min(range->first, value), std::max(range->second, value)}
                      : std::pair{value, value};
    };
    // Oldest first, left to right.
    for (auto release = releases_.rbegin(); release != releases_.rend(); ++release) {
        const std::optional<QDateTime> time = chart_time(*release);
        if (!time) {
            continue;
        }
        const auto x = static_cast<qreal>(time->toMSecsSinceEpoch());
        for (const auto& [series, value] :
             {std::pair{actual, &release->actual}, std::pair{consensus, &release->consensus}}) {
            // Each series skips its own gaps: a release with a consensus but no actual number adds
            // only a consensus point. The ranges widen only here, so they cover drawn points
            // alone.
            if (value->number) {
                const double y = *value->number / unit_.scale;
                series->append(x, y);
                widen(times, x);
                widen(values, y);
            }
        }
    }
    auto* chart = new QChart;
    chart->addSeries(actual);
    chart->addSeries(consensus);
    auto* time_axis = new QDateTimeAxis;
    time_axis->setFormat("yyyy-MM-dd");
    chart->addAxis(time_axis, Qt::AlignBottom);
    auto* value_axis = new QValueAxis;
    // printf form: the unit's decimals, then the unit ("%" written "%%").
    QString unit_suffix = text_of(unit_.suffix);
    unit_suffix.replace("%", "%%");
    // One decimal and the suffix "%" make "%.1f%%", which writes 2.5 as "2.5%".
    value_axis->setLabelFormat(QString("%.%1f").arg(unit_.decimals) + unit_suffix);
    chart->addAxis(value_axis, Qt::AlignLeft);
    // A series can be attached only to axes its chart already has, so this follows addSeries() and
    // addAxis().
    for (QLineSeries* series : {actual, consensus}) {
        series->setPointsVisible(true);
        series->attachAxis(time_axis);
        series->attachAxis(value_axis);
    }
    // A lone release, or values all alike, would leave an axis of no length: open it around them.
    if (times) {
        constexpr qreal DAY_MS = 24.0 * 60 * 60 * 1000;
        // A lone release at noon on 5 March gets an axis from noon on the 4th to noon on the 6th.
        const qreal pad = times->first == times->second ? DAY_MS : 0;
        time_axis->setRange(
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(times->first - pad), Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(times->second + pad), Qt::UTC));
    }
    if (values) {
        const double span = values->second - values->first;
        // Values from 238 to 243 get 0.25 at each end, so 237.75 to 243.25. Values all at 50 get a
        // tenth, 45 to 55; all at 0.2 they get the minimum of 1, so -0.8 to 1.2.
        const double pad = span > 0 ? span * 0.05 : std::max(std::abs(values->first) * 0.1, 1.0);
        value_axis->setRange(values->first - pad, values->second + pad);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes over the chart, which owns its series and axes, so all of it goes when the
    // next body replaces this one.
    chart_view = new QChartView(chart, body);
    chart_view->setRenderHint(QPainter::Antialiasing);
    chart_view->setMinimumHeight(220);
    style_chart(*chart_view, palette());
}

// Needs releases on show, since the status label it ends with exists only in that body. A
// cancelled dialog changes nothing.
void HistoryPane::export_csv() {
    const std::optional<QString> path =
        prompts::save_file(this, {"Export release history",
                                  "csv",
                                  {"CSV files (*.csv)", "All files (*.*)"},
                                  default_save_folder(),
                                  QString()});
    if (!path || path->isEmpty()) {
        return;
    }
    if (const auto failure =
            write_user_file(std::filesystem::path(QFile::encodeName(*path).toStdString()),
                            history::releases_csv(releases_))) {
        prompts::error(this, "Export failed", window::user_file_failure_text(*failure, *path));
        return;
    }
    status_label->setText(QString("Exported %1 releases to %2")
                              .arg(static_cast<qulonglong>(releases_.size()))
                              .arg(*path));
}

} // namespace tidewell::window
