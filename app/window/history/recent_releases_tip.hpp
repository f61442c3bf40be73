#pragma once

#include "app/core/history/history_shown.hpp"
#include "app/core/history/recent_releases.hpp"

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QTableView;

namespace tidewell::window {

class EventTableModel;
class LoadedRows;

struct RecentReleasesTipSetup {
    QTableView* table = nullptr;
    const EventTableModel* model = nullptr;
    const LoadedRows* rows = nullptr;
    std::filesystem::path history_file;
    std::function<std::string()> fetched_source; // the source the loaded rows came from
    std::function<history::TimesShown()> times_shown;
};

// The row's surprise and the last releases of its indicator, under the tooltip of every cell of
// the row. The releases are read from the archive on a worker thread: the tooltip shows at once
// with what is known, and the release lines join it when read if the mouse is still over the
// same row. What was read is kept per indicator until the rows are replaced (or shown in another
// zone) or the archive's files change.
class RecentReleasesTip : public QObject {
    Q_OBJECT

public:
    RecentReleasesTip(RecentReleasesTipSetup setup, QObject* parent);

    // The lines for the table row `table_row` (rows as the table shows them); starts reading the
    // releases of its indicator when they are not known yet.
    QString row_lines(int table_row);
    // Reads under way.
    bool reading() const { return reads_ > 0; }

private:
    // The size and time of the archive and its write-ahead log: a write changes one of them.
    struct FileState {
        std::optional<std::uintmax_t> size;
        std::optional<std::filesystem::file_time_type> written;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    using ArchiveStamp = std::pair<FileState, FileState>;

    struct Waiting {
        std::string indicator;
        int table_row = 0;
    };

    ArchiveStamp stamp() const;
    // Forgets what was read when the rows or the archive changed since.
    void forget_if_stale();
    std::string indicator_at(int table_row) const;
    void read(const std::string& indicator, int table_row);
    void take(const std::string& indicator, std::uint64_t rows_version, const ArchiveStamp& read_at,
              std::vector<history::RecentRelease> releases);
    void show_again();

    RecentReleasesTipSetup setup_;
    // Per indicator identity: its releases, or nothing while they are read.
    std::map<std::string, std::optional<std::vector<history::RecentRelease>>> known_;
    std::uint64_t rows_version_ = 0;
    ArchiveStamp stamp_;
    std::optional<Waiting> waiting_; // the hovered row whose releases are being read
    int reads_ = 0;
};

} // namespace tidewell::window
