// "Export CSV": the rows that pass the search and the filters, in fetch order, into a file the
// user picks.
#include "app/core/csv_export.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/prompts.hpp"
#include "app/window/tidewell_app.hpp"

#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace tidewell {
namespace {

QString failure_description(int error_number, const QString& path) {
    const std::string reason = error_number != 0 ? std::generic_category().message(error_number)
                                                 : std::string("the file could not be written");
    return QString::fromStdString(reason) + ": '" + path + "'";
}

// Writes `content` to `path`, or returns why it could not. A regular file (or a new one) is
// replaced only once the whole content is written, so a failure leaves the old file as it was
// and no temporary file behind; a device such as /dev/null is written directly.
std::optional<QString> write_export(const QString& path, const QByteArray& content) {
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        return failure_description(EISDIR, path);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        QFile device(path);
        errno = 0;
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            device.write(content) != content.size() || !device.flush()) {
            return failure_description(errno, path);
        }
        return std::nullopt;
    }
    QSaveFile file(path);
    errno = 0;
    // Unbuffered, so that a short write shows in write()'s count: through the buffer, a write cut
    // short by a file-size limit went unnoticed and the cut file was committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return failure_description(errno, path);
    }
    if (file.write(content) != content.size() || !file.commit()) {
        const int error_number = errno;
        const QString qt_reason = file.errorString();
        file.cancelWriting();
        return error_number != 0 ? failure_description(error_number, path)
                                 : qt_reason + ": '" + path + "'";
    }
    return std::nullopt;
}

} // namespace

void TidewellApp::_export_csv() {
    const std::vector<EventRow> visible = _rows.visible(_search.get(), filter_panel->filter());
    if (visible.empty()) {
        window::prompts::information(this, "No events", "There are no visible events to export.");
        return;
    }
    const std::optional<QString> path = window::prompts::save_file(
        this, {"Export calendar events", "csv", {"CSV files (*.csv)", "All files (*.*)"}});
    if (!path || path->isEmpty()) {
        return;
    }

    const std::string content = events_csv(visible);
    if (const auto failure = write_export(
            *path, QByteArray(content.data(), static_cast<qsizetype>(content.size())))) {
        window::prompts::error(this, "Export failed", *failure);
        return;
    }
    status_label->setText(QString("Exported %1 events to %2")
                              .arg(static_cast<qulonglong>(visible.size()))
                              .arg(*path));
}

} // namespace tidewell
