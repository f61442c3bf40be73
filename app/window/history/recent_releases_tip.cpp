/*
 * Builds the extra tooltip lines of a table row and reads the past releases they need without
 * blocking the window. A hover calls row_lines(), which answers from known_ or has read() start a
 * worker; the result comes back to take(), and show_again() then repeats the tooltip if the mouse
 * has stayed. An entry in known_ is absent (not asked for), empty (being read) or filled.
 * forget_if_stale() has to run before known_ is consulted, since it drops entries that belong to
 * older rows or an older archive.
 */
#include "app/window/history/recent_releases_tip.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/core/history/release_surprise.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "app/window/common/cut_text_tooltip.hpp"
#include "app/window/history/history_action.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/loaded_rows.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QFutureWatcher>
#include <QHelpEvent>
#include <QStringList>
#include <QTableView>
#include <QtConcurrent/QtConcurrentRun>
#include <system_error>
#include <utility>

namespace tidewell::window {
RecentReleasesTip::RecentReleasesTip(RecentReleasesTipSetup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup)) {
    set_row_tooltip_lines(*setup_.table,
                          [this](const QModelIndex& index) { return row_lines(index.row()); });
}

RecentReleasesTip::ArchiveStamp RecentReleasesTip::stamp() const {
    const auto state = [](const std::filesystem::path& file) {
        std::error_code error;
        FileState found;
        // The error_code overloads do not throw, so a file that does not exist leaves both fields
        // empty, and two such states compare equal.
        if (const auto size = std::filesystem::file_size(file, error); !error) {
            found.size = size;
        }
        if (const auto written = std::filesystem::last_write_time(file, error); !error) {
            found.written = written;
        }
        return found;
    };
    const std::filesystem::path& file = setup_.history_file;
    // The suffix goes after the whole name: "history.db" gives "history.db-wal". A write can land
    // in the log while the main file stays as it was, so both are compared.
    return {state(file), state(file.string() + "-wal")};
}

void RecentReleasesTip::forget_if_stale() {
    const ArchiveStamp now = stamp();
    if (setup_.rows->version() != rows_version_ || now != stamp_) {
        known_.clear();
        waiting_.reset();
        rows_version_ = setup_.rows->version();
        stamp_ = now;
    }
}

// table_row is not checked here; row_lines() checks it first and show_again() takes it from a
// valid index of the table.
std::string RecentReleasesTip::indicator_at(int table_row) const {
    const EventRow& row =
        setup_.rows->published()[setup_.model->shown_order()[static_cast<std::size_t>(table_row)]];
    return indicator_identity(archived_source(setup_.fetched_source(), row), row);
}

QString RecentReleasesTip::row_lines(int table_row) {
    const auto& order = setup_.model->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return {};
    }
    forget_if_stale();
    const RowIndex index = order[static_cast<std::size_t>(table_row)];
    QStringList lines;
    if (const auto surprise = setup_.rows->shown()[index].surprise) {
        lines << "Surprise: " + QString::fromStdString(history::surprise_text(*surprise));
    }
    const std::string indicator = indicator_at(table_row);
    // A filled entry with no releases still counts as known, so the archive is not read again on
    // the next hover.
    const auto known = known_.find(indicator);
    if (known == known_.end()) {
        read(indicator, table_row);
    } else if (!known->second) {
        waiting_ = Waiting{indicator, table_row};
    } else {
        waiting_.reset();
        const std::vector<std::string> releases =
            history::lines_for_row(*known->second, setup_.rows->published()[index]);
        if (!releases.empty()) {
            lines << "Last releases:";
            for (const std::string& line : releases) {
                lines << QString::fromStdString(line);
            }
        }
    }
    return lines.join('\n');
}

void RecentReleasesTip::read(const std::string& indicator, int table_row) {
    // Set before the worker starts, so that hovering another cell or row of the same indicator
    // finds a read under way instead of starting a second one.
    known_[indicator] = std::nullopt;
    waiting_ = Waiting{indicator, table_row};
    ++reads_;
    const EventRow row =
        setup_.rows->published()[setup_.model->shown_order()[static_cast<std::size_t>(table_row)]];
    const std::string source = archived_source(setup_.fetched_source(), row);
    auto* watcher = new QFutureWatcher<std::vector<history::RecentRelease>>(this);
    // Connected before setFuture(), so a quick read cannot finish unnoticed. The version and stamp
    // are captured as they were at the start, since the members may have moved on by the time
    // take() compares them.
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, indicator, version = rows_version_, read_at = stamp_] {
                watcher->deleteLater();
                --reads_;
                take(indicator, version, read_at, watcher->result());
            });
    // The worker has copies of all it reads with; an archive it cannot read lists nothing.
    watcher->setFuture(
        QtConcurrent::run([file = setup_.history_file, source, row, times = setup_.times_shown()] {
            // An exception that got out would be stored in the future and thrown again by
            // watcher->result() in the finished handler.
            try {
                return history::read_recent_releases(file, source, row, times);
            } catch (const std::exception&) {
                return std::vector<history::RecentRelease>();
            }
        }));
}

void RecentReleasesTip::take(const std::string& indicator, std::uint64_t rows_version,
                             const ArchiveStamp& read_at,
                             std::vector<history::RecentRelease> releases) {
    const auto known = known_.find(indicator);
    if (known == known_.end() || known->second) {
        return; // forgotten since, or read again meanwhile
    }
    // Read for rows replaced since, or from an archive written since: of no use.
    if (rows_version != setup_.rows->version() || read_at != stamp()) {
        // With the entry gone, the next hover starts a new read; left empty, it would look like a
        // read still under way.
        known_.erase(known);
        return;
    }
    known->second = std::move(releases);
    if (waiting_ && waiting_->indicator == indicator) {
        show_again();
    }
}

// Asks for the tooltip again where the mouse is, when it is still over the row that waited.
void RecentReleasesTip::show_again() {
    // Copied and cleared before the event is sent, because the tooltip asks row_lines() again,
    // which may set or clear waiting_ itself.
    const Waiting waited = *waiting_;
    waiting_.reset();
    QTableView* table = setup_.table;
    QWidget* viewport = table->viewport();
    if (!viewport->isVisible()) {
        return;
    }
    const QPoint global = QCursor::pos();
    const QPoint at = viewport->mapFromGlobal(global);
    const QModelIndex index = table->indexAt(at);
    // Scrolling or sorting may have put another row under the mouse, and after a sort the same row
    // number may hold another indicator, so both are compared.
    if (!viewport->rect().contains(at) || !index.isValid() || index.row() != waited.table_row ||
        indicator_at(index.row()) != waited.indicator) {
        return;
    }
    QHelpEvent help(QEvent::ToolTip, at, global);
    QCoreApplication::sendEvent(viewport, &help);
}

} // namespace tidewell::window
