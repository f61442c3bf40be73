/*
 * Turns the rows on show into iCalendar text and writes it to a file the user picks. The events
 * are made before the file dialog opens, so an export with nothing in it ends without asking for a
 * path. Problems appear in message boxes; a success goes to the status line.
 */
#include "app/window/alerts/ics_export_action.hpp"

#include "app/core/calendar/calendar_ics.hpp"
#include "app/core/files/user_file.hpp"
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <utility>

namespace tidewell::window {

// The button and this object are both children of button_parent, which deletes them. The setup's
// functions are called at each export, not here.
IcsExport::IcsExport(QWidget* button_parent, IcsExportSetup setup)
    : QObject(button_parent)
    , button(new QPushButton("Export calendar (.ics)", button_parent))
    , setup_(std::move(setup)) {
    connect(button, &QPushButton::clicked, this, [this] { export_visible(); });
}

void IcsExport::export_visible() {
    // The rows as published: an event's UID holds its published date, whatever zone the table
    // shows, and its start is in UTC anyway.
    const std::string source = setup_.source();
    const IcsCalendar calendar = events_ics(source, setup_.visible_rows(), base::clock::utc_now());
    if (calendar.events == 0) {
        prompts::information(setup_.window, "No events", "There are no visible events to export.");
        return;
    }
    const std::optional<QString> path = prompts::save_file(
        setup_.window, {"Export calendar events",
                        "ics",
                        {"Calendar files (*.ics)", "All files (*.*)"},
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                        QString::fromStdString(ics_file_name(source, base::clock::local_today()))});
    // No path or an empty one ends the export silently, with the status line untouched.
    if (!path || path->isEmpty()) {
        return;
    }
    if (const auto failure = write_user_file(
            std::filesystem::path(QFile::encodeName(*path).toStdString()), calendar.text)) {
        prompts::error(setup_.window, "Export failed", user_file_failure_text(*failure, *path));
        return;
    }
    // The path goes in last, so a "%1" within a file name is not taken for a placeholder.
    setup_.status_label->setText(QString("Exported %1 events to %2")
                                     .arg(static_cast<qulonglong>(calendar.events))
                                     .arg(*path));
}

} // namespace tidewell::window
