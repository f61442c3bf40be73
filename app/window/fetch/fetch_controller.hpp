#pragma once

#include "app/core/fetch/fetch_events.hpp"
#include "app/core/fetch/fetch_failure.hpp"
#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/window/fetch/fetch_result_queue.hpp"
#include "app/window/fetch/fetch_run.hpp"

#include <QObject>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrery {
class ForexFactory;
}
namespace quillon {
class Quillon;
}

namespace tidewell::window {

// What one fetch asks for, and everything its worker uses: the worker holds these (the clients
// shared), so a window closed under it leaves it nothing dangling.
struct FetchRequest {
    std::string source;
    std::string timeframe; // a time-frame key
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;
    FetchContext context; // key and endpoints; the clients below are filled in by the worker
    std::shared_ptr<orrery::ForexFactory> orrery_client;
    std::shared_ptr<quillon::Quillon> quillon_client;
    // The history archive the fetched rows go into; none: they are not archived.
    std::optional<std::filesystem::path> history_file = std::nullopt;
};

// Runs one fetch at a time on a detached worker thread, which also writes the rows of a
// successful fetch into the history archive, and hands its outcome to the owner's thread: the
// worker puts it into the queue, a 50 ms poll takes it and says rows() or failed(). While a
// range is fetched month by month, each poll that finds nothing says progress(); a write that
// waits for another program's lock on the archive says archive_busy() once.
class FetchController : public QObject {
    Q_OBJECT

public:
    explicit FetchController(QObject* parent = nullptr);

    // Starts the worker for `request` and the poll chain that waits for it.
    void start(FetchRequest request);
    // Takes the outcome if it is there; otherwise reports progress and polls again later.
    void poll();
    // Abandons the running fetch: it is asked to stop, and whatever it still hands over goes to
    // a queue nobody reads, so neither this fetch nor its poll chain reaches the owner again.
    void cancel();

    bool running() const { return run_ != nullptr; }
    // The hand-over of the running or next fetch.
    const std::shared_ptr<FetchResultQueue>& queue() const { return queue_; }

signals:
    // Months of a range done so far, of `total`; only said for ranges of two months or more.
    void progress(std::size_t done, std::size_t total);
    // The fetch's rows, handed over whole: the one receiver takes them out. `side_failure`: the
    // calendar that failed in a fetch from both, if one did; `archive_warning`: why the rows
    // are not (all) in the history archive, or that a damaged one was set aside.
    void rows(std::shared_ptr<std::vector<tidewell::EventRow>> rows,
              std::optional<tidewell::SourceFailure> side_failure,
              std::optional<std::string> archive_warning);
    // The fetched rows wait for another program to let go of the history archive.
    void archive_busy();
    // Why the fetch gave no rows.
    void failed(tidewell::FetchFailure failure);

private:
    void poll_later();

    std::shared_ptr<FetchResultQueue> queue_ = std::make_shared<FetchResultQueue>();
    std::shared_ptr<FetchRun> run_;
    bool busy_told_ = false;
};

} // namespace tidewell::window
