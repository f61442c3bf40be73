// "Export CSV": the rows that pass the search and the filters, in fetch order, into a file the
// user picks.
#include "app/core/csv_export.hpp"
#include "app/core/user_file.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/prompts.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <system_error>

namespace tidewell {
void TidewellApp::_export_csv() {
    const std::vector<EventRow> visible = _rows.visible(_search.get(), filter_panel->filter());
    if (visible.empty()) {
        window::prompts::information(this, "No events", "There are no visible events to export.");
        return;
    }
    const std::optional<QString> path = window::prompts::save_file(
        this, {"Export calendar events",
               "csv",
               {"CSV files (*.csv)", "All files (*.*)"},
               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
               QString::fromStdString(export_file_name(_rows_source, base::clock::local_today()))});
    if (!path || path->isEmpty()) {
        return;
    }

    const std::string content = events_csv(visible);
    if (const auto failure = write_user_file(
            std::filesystem::path(QFile::encodeName(*path).toStdString()), content)) {
        window::prompts::error(this, "Export failed",
                               window::user_file_failure_text(*failure, *path));
        return;
    }
    status_label->setText(QString("Exported %1 events to %2")
                              .arg(static_cast<qulonglong>(visible.size()))
                              .arg(*path));
}

} // namespace tidewell
