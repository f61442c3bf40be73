/*
 * Carries a fetch to a detached worker and its outcome back to the owner's thread. start() gives
 * the worker shares of the queue and of the run record; the worker fetches, archives the rows and
 * puts one outcome into the queue, even when something throws. poll() looks into the queue at
 * intervals, passes on progress from the run record meanwhile, and ends with rows() or failed().
 * start() expects no fetch to be running, since it replaces the run record without stopping the
 * earlier worker.
 */
#include "app/window/fetch/fetch_controller.hpp"

#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/history/sqlite_db.hpp"

#include <QTimer>
#include <QtGlobal>
#include <exception>
#include <thread>
#include <utility>

namespace tidewell::window {
namespace {

constexpr int POLL_INTERVAL_MS = 50;

} // namespace

FetchController::FetchController(QObject* parent)
    : QObject(parent) {}

void FetchController::start(FetchRequest request) {
    // A fresh record for the new fetch, so no stop request or month count carries over from the
    // last one.
    run_ = std::make_shared<FetchRun>();
    busy_told_ = false;

    // The worker owns everything it touches, so closing the window under it is harmless.
    std::thread worker([request = std::move(request), results = queue_, run = run_,
                        running = RunningWorker()]() mutable {
        FetchOutcome outcome;
        try {
            FetchContext& context = request.context;
            // Plain pointers, valid because the worker's own `request` keeps its shares of the
            // clients.
            context.orrery_client = request.orrery_client.get();
            context.quillon_client = request.quillon_client.get();
            context.stop = run->stop.get_token();
            // Called during the fetch with the run record alone; poll() reads the counts there and
            // does the signalling.
            context.month_progress = [run](std::size_t done, std::size_t total) {
                run->report(done, total);
            };
            BothSources sides;
            context.both = &sides;
            outcome.rows = fetch_events(request.source, request.timeframe, request.start,
                                        request.end, context);
            outcome.side_failure = sides.failure;
            // Archived here, off the window's thread: another program may hold the archive for
            // a while, which the window then says. A failure leaves the rows to be shown all
            // the same, with the warning.
            if (request.history_file && !context.stop.stop_requested()) {
                // Covers all the writes below, so waiting for the lock in either of them sets the
                // flag.
                const sqlite_db::LockWaitNotice busy(ARCHIVE_BUSY_NOTICE_AFTER,
                                                     [run] { run->archive_busy = true; });
                const auto archive = [&](std::string_view source,
                                         const std::vector<EventRow>& rows) {
                    const history::ArchiveReport report =
                        history::archive_fetch(*request.history_file, source, rows);
                    if (report.warning) {
                        qWarning("%s", report.warning->c_str());
                        // A fetch from both writes twice; the same trouble is told once.
                        if (!outcome.archive_warning) {
                            // Warnings "A" and "A" give "A"; "A" and "B" give "A B".
                            outcome.archive_warning = report.warning;
                        } else if (*outcome.archive_warning != *report.warning) {
                            *outcome.archive_warning += ' ' + *report.warning;
                        }
                    }
                };
                // Each calendar's own rows go under its own name, not the merged ones.
                if (source_named(request.source) != Source::both) {
                    archive(request.source, outcome.rows);
                } else {
                    // If the site failed, only the widget's rows are archived, and the other way
                    // round; without a failure both are.
                    if (!sides.failure || sides.failure->source != SITE_SOURCE_NAME) {
                        archive(SITE_SOURCE_NAME, sides.site_rows);
                    }
                    if (!sides.failure || sides.failure->source != WIDGET_SOURCE_NAME) {
                        archive(WIDGET_SOURCE_NAME, sides.widget_rows);
                    }
                }
            }
        } catch (const FetchError& failure) {
            outcome.rows.clear();
            outcome.failure = failure.failure();
        } catch (const history::ArchiveError& failure) {
            // Unlike a warning in the report, a thrown ArchiveError fails the whole fetch, and
            // rows already fetched are dropped.
            outcome.rows.clear();
            outcome.failure = {FailureKind::archive, failure.what(), std::nullopt};
        } catch (const std::exception& failure) {
            outcome.rows.clear();
            outcome.failure = {FailureKind::unexpected, failure.what(), std::nullopt};
        } catch (...) {
            // An exception that left the thread's function would end the whole program.
            outcome.rows.clear();
            outcome.failure = {FailureKind::unexpected, "unknown failure", std::nullopt};
        }
        results->put(std::move(outcome));
    });
    worker.detach();
    poll_later();
}

void FetchController::poll() {
    // The queue is asked first, so an outcome that is ready goes ahead of any progress.
    std::optional<FetchOutcome> outcome = queue_->try_take();
    if (!outcome) {
        if (run_) {
            // A total of 0 or 1 says nothing, so a fetch of a single month shows no month count.
            if (const std::size_t total = run_->months_total.load(); total >= 2) {
                emit progress(run_->months_done.load(), total);
            }
            // The flag is looked at on every empty poll; busy_told_ keeps the signal to one per
            // fetch.
            if (run_->archive_busy.load() && !busy_told_) {
                busy_told_ = true;
                emit archive_busy();
            }
        }
        poll_later();
        return;
    }
    // Let go before the signals, so a slot called directly finds running() false and may start the
    // next fetch.
    run_.reset();
    if (outcome->failure) {
        emit failed(std::move(*outcome->failure));
    } else {
        emit rows(std::make_shared<std::vector<EventRow>>(std::move(outcome->rows)),
                  std::move(outcome->side_failure), std::move(outcome->archive_warning));
    }
}

void FetchController::poll_later() {
    // A poll chain ends when its fetch is cancelled: the controller then has a new queue.
    QTimer::singleShot(POLL_INTERVAL_MS, this, [this, queue = queue_] {
        // The captured pointer keeps the old queue alive, so a new one cannot get its address and
        // pass for it.
        if (queue == queue_) {
            poll();
        }
    });
}

// Returns without waiting for the worker, which is only asked to stop. No signal follows, so the
// caller resets its own display.
void FetchController::cancel() {
    if (run_) {
        run_->stop.request_stop();
    }
    run_.reset();
    queue_ = std::make_shared<FetchResultQueue>();
}

} // namespace tidewell::window
