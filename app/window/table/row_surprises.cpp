#include "app/window/table/row_surprises.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/table/results_view.hpp"

#include <QTimer>
#include <mutex>
#include <thread>
#include <utility>

namespace tidewell::window {
namespace {

// How often the window looks for a worker's answer while one is due.
constexpr int POLL_INTERVAL_MS = 20;

} // namespace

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

// The worker's figures, handed to the window's thread under the mutex. Plain standard threads
// and locks rather than Qt's thread pool, so that every hand-over is one a thread checker sees.
struct RowSurprises::Answer {
    std::mutex mutex;
    std::optional<std::vector<std::optional<double>>> figures;
};

RowSurprises::RowSurprises(LoadedRows& rows, ResultsView& view, std::filesystem::path archive_file,
                           QObject* parent)
    : QObject(parent)
    , rows_(rows)
    , view_(view)
    , archive_file_(std::move(archive_file))
    , poll_timer_(new QTimer(this)) {
    poll_timer_->setInterval(POLL_INTERVAL_MS);
    connect(poll_timer_, &QTimer::timeout, this, &RowSurprises::poll);
}

void RowSurprises::rows_taken(const std::string& source) {
    std::shared_ptr<const std::vector<EventRow>> rows = rows_.shared_published();
    if (rows->empty()) {
        return;
    }
    auto answer = std::make_shared<Answer>();
    asked_.push_back({rows_.row_set(), rows, answer});
    // The worker reads with copies of what it needs; the window may close before it ends.
    std::thread([file = archive_file_, source, rows, answer] {
        std::vector<std::optional<double>> figures = read_row_surprises(file, source, *rows);
        const std::lock_guard lock(answer->mutex);
        answer->figures = std::move(figures);
    }).detach();
    poll_timer_->start();
}

void RowSurprises::poll() {
    while (!asked_.empty()) {
        std::optional<std::vector<std::optional<double>>> figures;
        {
            const std::lock_guard lock(asked_.front().answer->mutex);
            figures = std::move(asked_.front().answer->figures);
        }
        if (!figures) {
            return;
        }
        const Asked asked = std::move(asked_.front());
        asked_.pop_front();
        take(asked, *figures);
    }
    poll_timer_->stop();
}

void RowSurprises::take(const Asked& asked, const std::vector<std::optional<double>>& figures) {
    if (rows_.take_surprises(asked.row_set, figures)) {
        view_.surprises_arrived();
        emit measured(asked.row_set, rows_.shared_published());
        return;
    }
    // Rows replaced meanwhile: their figures go only to what waits for them.
    auto measured_rows = std::make_shared<std::vector<EventRow>>(*asked.rows);
    for (std::size_t i = 0; i < measured_rows->size() && i < figures.size(); ++i) {
        (*measured_rows)[i].surprise = figures[i];
    }
    emit measured(asked.row_set, std::move(measured_rows));
}

} // namespace tidewell::window
