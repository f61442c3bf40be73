#pragma once

#include "app/core/history/history_fill.hpp"
#include "app/window/fetch/fetch_gate.hpp"
#include "base/endpoints.hpp"

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tidewell::window {

class FetchController;

// What a fill needs from the window: the key and addresses of the scraping service, the
// archive the fetched months go into, and the window's fetch gate, which a fill holds as any
// fetch does (none: the fill waits for nothing).
struct HistoryFillSetup {
    std::string api_key;
    base::Endpoints endpoints;
    std::filesystem::path history_file;
    QPointer<FetchGate> gate = nullptr;
};

// "Fill history": fetches the calendar site's past months into the history archive through the
// month-by-month range fetch, after the user agrees to its cost, with a progress bar and
// Cancel. The rows go into the archive only; whatever the window shows stays as it is. A fill
// is a fetch: it waits while the window fetches, and the window waits while it fills.
class HistoryFillBar : public QWidget {
    Q_OBJECT

public:
    HistoryFillBar(QWidget* parent, HistoryFillSetup setup);
    // A fill still running is abandoned: nothing of it reaches the archive.
    ~HistoryFillBar() override;

    void start();
    void cancel();
    bool running() const;

    QSpinBox* months = nullptr;
    QPushButton* fill_button = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cancel_button = nullptr;
    QLabel* status_label = nullptr;

signals:
    // A fill went into the archive.
    void filled();

private:
    void show_running(bool running);
    void finish(std::optional<std::string> error, std::size_t rows,
                std::optional<std::string> archive_warning = std::nullopt);
    void release_gate();

    HistoryFillSetup setup_;
    FetchController* fetcher_ = nullptr;
    history::FillRange range_{};
};

} // namespace tidewell::window
