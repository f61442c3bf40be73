// "Export CSV": the rows that pass the search and the filters, in fetch order, into a file the
// user picks.
#include "app/core/csv_export.hpp"
#include "app/core/event_facets.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/prompts.hpp"
#include "app/window/tidewell_app.hpp"

#include <QLabel>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace tidewell {
namespace {

QString failure_description(int error_number, const QString& path) {
    const std::string reason = error_number != 0 ? std::generic_category().message(error_number)
                                                 : std::string("the file could not be written");
    return QString::fromStdString(reason) + ": '" + path + "'";
}

} // namespace

void TidewellApp::_export_csv() {
    const std::vector<EventRow> visible =
        rows_shown(*_shown_rows, _search.get(), filter_panel->filter());
    if (visible.empty()) {
        window::prompts::information(this, "No events", "There are no visible events to export.");
        return;
    }
    const std::optional<QString> path = window::prompts::save_file(
        this, {"Export calendar events", "csv", {"CSV files (*.csv)", "All files (*.*)"}});
    if (!path || path->isEmpty()) {
        return;
    }

    errno = 0;
    std::ofstream file(std::filesystem::path(path->toStdString()),
                       std::ios::binary | std::ios::trunc);
    if (!file) {
        window::prompts::error(this, "Export failed", failure_description(errno, *path));
        return;
    }
    write_events_csv(file, visible);
    file.close();
    if (file.fail()) {
        window::prompts::error(this, "Export failed", failure_description(errno, *path));
        return;
    }
    status_label->setText(QString("Exported %1 events to %2")
                              .arg(static_cast<qulonglong>(visible.size()))
                              .arg(*path));
}

} // namespace tidewell
