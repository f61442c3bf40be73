// "Export CSV": the rows that pass the search and the filters, in fetch order, into a file the
// user picks.
#include "app/core/files/user_file.hpp"
#include "app/core/rows/csv_export.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QFile>
#include <QLabel>
#include <system_error>

namespace tidewell {
// The rows are collected before the dialog opens, so the file and the count in the status line
// come from the same set.
void TidewellApp::_export_csv() {
    const std::vector<EventRow> visible =
        _rows.visible(_search.get(), results_view->filter_panel->filter());
    if (visible.empty()) {
        window::prompts::information(this, "No events", "There are no visible events to export.");
        return;
    }
    const QString detailed = "CSV with impact, sources and time zone (*.csv)";
    const auto answer = window::prompts::save_file_choice(
        this, {"Export calendar events",
               "csv",
               {"CSV files (*.csv)", detailed, "All files (*.*)"},
               window::default_save_folder(),
               QString::fromStdString(export_file_name(_rows_source, base::clock::local_today()))});
    // A dismissed dialog writes nothing and leaves the status line as it was.
    if (!answer || answer->path.isEmpty()) {
        return;
    }
    const QString& path = answer->path;

    // The chosen filter doubles as the format: "All files" gives the plain CSV, just as "CSV
    // files" does.
    const std::string content =
        answer->filter == detailed ? events_csv_with_details(visible) : events_csv(visible);
    // The file is opened by the path's bytes in the platform's file-name encoding; messages keep
    // the QString.
    if (const auto failure = write_user_file(
            std::filesystem::path(QFile::encodeName(path).toStdString()), content)) {
        window::prompts::error(this, "Export failed",
                               window::user_file_failure_text(*failure, path));
        return;
    }
    // The path goes in last: a "%2" within it would otherwise be replaced by the next arg().
    status_label->setText(
        QString("Exported %1 events to %2").arg(static_cast<qulonglong>(visible.size())).arg(path));
}

} // namespace tidewell
