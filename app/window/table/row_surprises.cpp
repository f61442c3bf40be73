#include "app/window/table/row_surprises.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/table/results_view.hpp"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tidewell::window {

std::vector<std::optional<double>> read_row_surprises(const std::filesystem::path& archive_file,
                                                      std::string_view source,
                                                      const std::vector<EventRow>& rows) {
    try {
        history::OpenedArchive opened = history::Archive::open_for_reading(archive_file);
        if (opened.archive) {
            return opened.archive->surprises(source, rows);
        }
    } catch (const std::exception&) {
        // No figures is all an unreadable archive means for the table.
    }
    return std::vector<std::optional<double>>(rows.size());
}

RowSurprises::RowSurprises(LoadedRows& rows, ResultsView& view, std::filesystem::path archive_file,
                           QObject* parent)
    : QObject(parent)
    , rows_(rows)
    , view_(view)
    , archive_file_(std::move(archive_file)) {}

void RowSurprises::rows_taken(const std::string& source) {
    std::shared_ptr<const std::vector<EventRow>> rows = rows_.shared_published();
    if (rows->empty()) {
        return;
    }
    const std::uint64_t row_set = rows_.row_set();
    using Figures = std::vector<std::optional<double>>;
    auto* watcher = new QFutureWatcher<Figures>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, row_set, rows] {
        const Figures figures = watcher->result();
        watcher->deleteLater();
        --running_;
        if (rows_.take_surprises(row_set, figures)) {
            view_.surprises_arrived();
            emit measured(row_set, rows_.shared_published());
            return;
        }
        // Rows replaced meanwhile: their figures go only to what waits for them.
        auto measured_rows = std::make_shared<std::vector<EventRow>>(*rows);
        for (std::size_t i = 0; i < measured_rows->size() && i < figures.size(); ++i) {
            (*measured_rows)[i].surprise = figures[i];
        }
        emit measured(row_set, std::move(measured_rows));
    });
    ++running_;
    // The worker reads with copies of what it needs; the window may close before it ends.
    watcher->setFuture(QtConcurrent::run(
        [file = archive_file_, source, rows] { return read_row_surprises(file, source, *rows); }));
}

} // namespace tidewell::window
