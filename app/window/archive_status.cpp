// The history archive in the status line: the start-up check runs off the window's thread, and
// a write or a check that waits for another program's lock says so instead of freezing.
#include "app/core/history/history_archive.hpp"
#include "app/window/archive_check.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/data_files.hpp"
#include "app/window/startup_message.hpp"
#include "app/window/tidewell_app.hpp"

#include <QLabel>
#include <chrono>
#include <memory>

namespace tidewell {
namespace {

std::string busy_wait_text() {
    return std::to_string(
               std::chrono::duration_cast<std::chrono::seconds>(history::BUSY_WAIT).count()) +
           " s";
}

} // namespace

void TidewellApp::_check_archive(std::vector<std::string>& startup_messages) {
    auto* check = new window::ArchiveCheck(window::history_file(setup_), this);
    // Usually over at once: its warning then joins the other start-up messages.
    if (const auto outcome = check->wait_for(window::ARCHIVE_CHECK_WAIT)) {
        if (outcome->warning) {
            startup_messages.push_back(*outcome->warning);
        }
        check->deleteLater();
        return;
    }
    struct Shown {
        QString text;
        QColor colour;
    };
    // What the status line said before the busy message, put back when the check ends well.
    auto before = std::make_shared<std::optional<Shown>>();
    const QString busy = QString::fromStdString(window::archive_busy_text(
        "checking it in the background, for " + busy_wait_text() + " at most."));
    connect(check, &window::ArchiveCheck::busy, this, [this, before, busy] {
        *before = Shown{status_label->text(), text_colour(status_label)};
        status_label->setText(busy);
        set_text_colour(status_label, window::WARNING_COLOUR);
    });
    connect(check, &window::ArchiveCheck::finished, this,
            [this, check, before, busy](const std::optional<std::string>& warning) {
                check->deleteLater();
                if (warning) {
                    status_label->setText(
                        QString::fromStdString(*window::startup_status_text({*warning})));
                    set_text_colour(status_label, window::WARNING_COLOUR);
                } else if (*before && status_label->text() == busy) {
                    status_label->setText((*before)->text);
                    set_text_colour(status_label, (*before)->colour);
                }
            });
}

void TidewellApp::_show_archive_busy() {
    status_label->setText(QString::fromStdString(
        window::archive_busy_text("the fetched events are shown once they are archived, in " +
                                  busy_wait_text() + " at most.")));
    set_text_colour(status_label, window::WARNING_COLOUR);
}

} // namespace tidewell
