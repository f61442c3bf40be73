#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QTimer;

namespace tidewell::window {

// How long the window waits for the start-up check before it shows without its outcome.
inline constexpr std::chrono::milliseconds ARCHIVE_CHECK_WAIT{250};

// "History archive is busy (locked by another program); " and what waits for it.
std::string archive_busy_text(std::string_view waiting);

// What the start-up check found: a damaged file set aside, a newer version left alone, an
// archive that could not be opened; nothing when all is well or there is no archive yet.
struct ArchiveCheckOutcome {
    std::optional<std::string> warning;
};

// The start-up check of the history archive, on a worker thread: another program may hold the
// archive for as long as it likes, and the window must not wait for it. The outcome comes from
// wait_for() when the check is quick, else later through finished(); a check that waits for a
// lock says busy() first.
class ArchiveCheck : public QObject {
    Q_OBJECT

public:
    ArchiveCheck(const std::filesystem::path& file, QObject* parent);
    ~ArchiveCheck() override;

    // Waits at most `limit` for the outcome. When it comes in time, nothing is signalled.
    std::optional<ArchiveCheckOutcome> wait_for(std::chrono::milliseconds limit);

signals:
    void busy();
    void finished(std::optional<std::string> warning);

private:
    struct Shared;
    void poll();

    std::shared_ptr<Shared> shared_;
    QTimer* timer_ = nullptr;
    bool busy_told_ = false;
};

} // namespace tidewell::window
