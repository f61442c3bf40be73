/*
 * Puts the archive's waits and warnings into the window's status line. check() gives an
 * ArchiveCheck a short time to end on the spot and otherwise lets it report by signal; show_busy()
 * covers the wait of fetched rows. Other code may write to the same label, so the former text is
 * put back only while the busy message still stands there.
 */
#include "app/window/fetch/archive_status.hpp"

#include "app/core/history/history_archive.hpp"
#include "app/window/fetch/archive_check.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/startup_message.hpp"
#include "app/window/common/text_colour.hpp"

#include <QLabel>
#include <chrono>
#include <memory>
#include <utility>

namespace tidewell::window {
namespace {

// Cuts to whole seconds: a wait of 2500 ms would read "2 s".
std::string busy_wait_text() {
    return std::to_string(
               std::chrono::duration_cast<std::chrono::seconds>(history::BUSY_WAIT).count()) +
           " s";
}

} // namespace

ArchiveStatus::ArchiveStatus(std::filesystem::path history_file, QLabel* status_label,
                             QObject* parent)
    : QObject(parent)
    , history_file_(std::move(history_file))
    , status_label_(status_label) {}

void ArchiveStatus::check(std::vector<std::string>& startup_messages) {
    auto* check = new ArchiveCheck(history_file_, this);
    // Usually over at once: its warning then joins the other start-up messages.
    if (const auto outcome = check->wait_for(ARCHIVE_CHECK_WAIT)) {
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
    const QString busy = QString::fromStdString(
        archive_busy_text("checking it in the background, for " + busy_wait_text() + " at most."));
    connect(check, &ArchiveCheck::busy, this, [this, before, busy] {
        *before = Shown{status_label_->text(), text_colour(status_label_)};
        status_label_->setText(busy);
        set_text_colour(status_label_, WARNING_COLOUR);
    });
    connect(check, &ArchiveCheck::finished, this,
            [this, check, before, busy](const std::optional<std::string>& warning) {
                check->deleteLater();
                // A warning replaces whatever the line says by then, even if the busy message was
                // never shown.
                if (warning) {
                    status_label_->setText(
                        QString::fromStdString(*startup_status_text({*warning})));
                    set_text_colour(status_label_, WARNING_COLOUR);
                } else if (*before && status_label_->text() == busy) {
                    status_label_->setText((*before)->text);
                    set_text_colour(status_label_, (*before)->colour);
                }
            });
}

// Keeps no copy of the former text. A start-up check that ends well meanwhile leaves this message
// alone, because it differs from its own.
void ArchiveStatus::show_busy() {
    status_label_->setText(QString::fromStdString(
        archive_busy_text("the fetched events are shown once they are archived, in " +
                          busy_wait_text() + " at most.")));
    set_text_colour(status_label_, WARNING_COLOUR);
}

} // namespace tidewell::window
