// "Export calendar (.ics)": the rows that pass the search and the filters, as iCalendar events
// for the user's calendar app, into a file the user picks.
#include "app/core/calendar/calendar_ics.hpp"
#include "app/core/files/user_file.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/prompts.hpp"
#include "app/window/results_view.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QFile>
#include <QLabel>
#include <QStandardPaths>

namespace tidewell {

void TidewellApp::_export_ics() {
    // The rows as published: an event's UID holds its published date, whatever zone the table
    // shows, and its start is in UTC anyway.
    std::vector<EventRow> visible;
    for (const window::RowIndex index :
         _rows.matching(_search.get(), results_view->filter_panel->filter())) {
        visible.push_back(_rows.published()[index]);
    }
    const IcsCalendar calendar = events_ics(_rows_source, visible, base::clock::utc_now());
    if (calendar.events == 0) {
        window::prompts::information(this, "No events", "There are no visible events to export.");
        return;
    }
    const std::optional<QString> path = window::prompts::save_file(
        this, {"Export calendar events",
               "ics",
               {"Calendar files (*.ics)", "All files (*.*)"},
               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
               QString::fromStdString(ics_file_name(_rows_source, base::clock::local_today()))});
    if (!path || path->isEmpty()) {
        return;
    }
    if (const auto failure = write_user_file(
            std::filesystem::path(QFile::encodeName(*path).toStdString()), calendar.text)) {
        window::prompts::error(this, "Export failed",
                               window::user_file_failure_text(*failure, *path));
        return;
    }
    status_label->setText(QString("Exported %1 events to %2")
                              .arg(static_cast<qulonglong>(calendar.events))
                              .arg(*path));
}

} // namespace tidewell
