/*
 * Checks the history archive on a detached thread and brings the outcome back through a block that
 * both sides share. The worker stores the outcome under the mutex and wakes wait_for(); if that
 * gives up, a timer on the owner's thread polls the same block and emits busy() and finished().
 */
#include "app/window/fetch/archive_check.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/core/history/sqlite_db.hpp"
#include "app/window/fetch/fetch_run.hpp"

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tidewell::window {
namespace {

constexpr int POLL_INTERVAL_MS = 50;

} // namespace

std::string archive_busy_text(std::string_view waiting) {
    return "History archive is busy (locked by another program); " + std::string(waiting);
}

// What the window and the worker share; the worker may outlive the window.
struct ArchiveCheck::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<ArchiveCheckOutcome> outcome;
    std::atomic<bool> busy = false;
};

ArchiveCheck::ArchiveCheck(const std::filesystem::path& file, QObject* parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>())
    , timer_(new QTimer(this)) {
    // Captures copies and not `this`, as the object may be destroyed while the thread still runs.
    std::thread([file, shared = shared_, running = RunningWorker()] {
        std::optional<std::string> warning;
        {
            const sqlite_db::LockWaitNotice notice(ARCHIVE_BUSY_NOTICE_AFTER,
                                                   [&shared] { shared->busy = true; });
            warning = history::check_archive(file);
        }
        const std::lock_guard lock(shared->mutex);
        shared->outcome = ArchiveCheckOutcome{std::move(warning)};
        shared->ended.notify_all();
    }).detach();
    timer_->setInterval(POLL_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, &ArchiveCheck::poll);
    timer_->start();
}

ArchiveCheck::~ArchiveCheck() = default;

std::optional<ArchiveCheckOutcome> ArchiveCheck::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    // The predicate also covers a check that ended before the wait began.
    if (!shared_->ended.wait_for(lock, limit, [this] { return shared_->outcome.has_value(); })) {
        return std::nullopt;
    }
    // Keeps poll() from announcing the same outcome again through finished().
    timer_->stop();
    return shared_->outcome;
}

void ArchiveCheck::poll() {
    std::optional<ArchiveCheckOutcome> outcome;
    {
        // Copied out so that the lock is released before a slot runs.
        const std::lock_guard lock(shared_->mutex);
        outcome = shared_->outcome;
    }
    if (outcome) {
        timer_->stop();
        emit finished(std::move(outcome->warning));
        return;
    }
    // Reached only without an outcome: a wait that ends between two polls goes straight to
    // finished().
    if (shared_->busy.load() && !busy_told_) {
        busy_told_ = true;
        emit busy();
    }
}

} // namespace tidewell::window
