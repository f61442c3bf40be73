#pragma once

#include "app/core/rows/event_row.hpp"

#include <QObject>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace tidewell::window {

class LoadedRows;
class ResultsView;

// One surprise per row (none where the archive has too short a history for the row's
// indicator), read from the history archive at `archive_file`, opened for reading. A missing,
// unreadable or damaged archive gives none for every row; nothing is thrown.
std::vector<std::optional<double>> read_row_surprises(const std::filesystem::path& archive_file,
                                                      std::string_view source,
                                                      const std::vector<EventRow>& rows);

// The surprises of the loaded rows, read on a worker thread each time new rows are taken so
// that the window never waits for the archive. The answer comes back to the window's thread
// tagged with the row set it was asked for: the rows still loaded take their figures, and the
// table shows them; an answer for rows replaced since is dropped from the screen.
class RowSurprises : public QObject {
    Q_OBJECT

public:
    // `rows` and `view` are the window's and outlive this.
    RowSurprises(LoadedRows& rows, ResultsView& view, std::filesystem::path archive_file,
                 QObject* parent);

    // The loaded rows were just replaced with rows fetched from `source`.
    void rows_taken(const std::string& source);
    // Look-ups not answered yet.
    int running() const { return static_cast<int>(asked_.size()); }

signals:
    // The rows of `row_set` with their surprises, whether still loaded or not, once per row set
    // asked: what was waiting for their figures (the alerts of their releases) goes on.
    void measured(std::uint64_t row_set, std::shared_ptr<const std::vector<EventRow>> rows);

private:
    // What a worker and the window share; the worker may outlive the window.
    struct Answer;
    struct Asked {
        std::uint64_t row_set;
        std::shared_ptr<const std::vector<EventRow>> rows;
        std::shared_ptr<Answer> answer;
    };

    // Takes the answers that have come, in the order they were asked.
    void poll();
    void take(const Asked& asked, const std::vector<std::optional<double>>& figures);

    LoadedRows& rows_;
    ResultsView& view_;
    std::filesystem::path archive_file_;
    std::deque<Asked> asked_;
    QTimer* poll_timer_;
};

} // namespace tidewell::window
