// The "Calendar file" panel of the Settings page: a calendar file that the user's calendar app
// subscribes to, rewritten after every fetch with the releases that alert.
#include "app/core/calendar/calendar_subscription.hpp"
#include "app/core/fetch/fetch_cache.hpp"
#include "app/window/calendar_file.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/layout_helpers.hpp"
#include "app/window/preferences.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tidewell {
namespace {

// As wide as the other panels' wrapped texts.
constexpr int WRAPPED_WIDTH = 450;

} // namespace

// Builds the settings panel for a calendar file and rewrites that file from the rows it is handed.
// Building reads the saved choice into _calendar_file, which all three methods share. A toggle of
// the box goes to _set_calendar_file, which saves the new choice and, when switched on, passes the
// rows already held to _write_calendar_file. That method does nothing while the choice is off, and
// otherwise reports its outcome on calendar_file_status. The panel has to be built before the
// other two have something to report, since they write to the labels created here.
void TidewellApp::_build_calendar_file_settings(std::vector<std::string>& startup_messages) {
    window::CalendarFileChoiceRead read = window::read_calendar_file_choice(*preferences_);
    if (read.warning) {
        startup_messages.push_back(std::move(*read.warning));
    }
    _calendar_file = std::move(read.choice);
    // A choice without a path of its own falls back to the default. _write_calendar_file works the
    // path out the same way, so the address shown and the file written agree only while both
    // expressions stay alike.
    const std::filesystem::path file =
        _calendar_file.path.value_or(window::default_calendar_file(setup_));

    QGridLayout* grid = window::add_settings_panel(settings_panels, "calendar_file_panel");
    QWidget* panel = grid->parentWidget();
    auto* title = new QLabel("Calendar file", panel);
    title->setFont(window::pixel_font(16, true));
    grid->addWidget(title, 0, 0, 1, 2);

    calendar_file_box = new QCheckBox("Keep a calendar file for calendar apps", panel);
    // The toggled signal is connected further down, so restoring the saved state does not run
    // _set_calendar_file.
    calendar_file_box->setChecked(_calendar_file.enabled);
    grid->addWidget(calendar_file_box, 1, 0, 1, 2);

    auto* hint = new QLabel("After every fetch it holds the watched releases and, with the High "
                            "impact rule on, the High impact ones, each with an alarm at the "
                            "alert lead. Subscribe to this address in your calendar app:",
                            panel);
    hint->setWordWrap(true);
    hint->setMaximumWidth(WRAPPED_WIDTH);
    grid->addWidget(hint, 2, 0, 1, 2);

    calendar_file_address_label = new QLabel(window::calendar_file_address(file), panel);
    calendar_file_address_label->setTextFormat(Qt::PlainText);
    calendar_file_address_label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                         Qt::TextSelectableByKeyboard);
    calendar_file_address_label->setWordWrap(true);
    calendar_file_address_label->setMaximumWidth(WRAPPED_WIDTH);
    grid->addWidget(calendar_file_address_label, 3, 0);
    copy_calendar_address_button = new QPushButton("Copy address", panel);
    grid->addWidget(copy_calendar_address_button, 3, 1, Qt::AlignRight | Qt::AlignTop);

    calendar_file_status = new QLabel(panel);
    calendar_file_status->setTextFormat(Qt::PlainText); // failures quote paths
    calendar_file_status->setWordWrap(true);
    calendar_file_status->setMaximumWidth(WRAPPED_WIDTH);
    set_text_colour(calendar_file_status, window::GRAY70);
    grid->addWidget(calendar_file_status, 4, 0, 1, 2);

    connect(calendar_file_box, &QCheckBox::toggled, this,
            [this](bool on) { _set_calendar_file(on); });
    connect(copy_calendar_address_button, &QPushButton::clicked, this, [this] {
        // Taken from the label, so the clipboard gets exactly the address on show.
        QApplication::clipboard()->setText(calendar_file_address_label->text());
        calendar_file_status->setText("Address copied.");
        set_text_colour(calendar_file_status, window::GRAY70);
    });
}

void TidewellApp::_set_calendar_file(bool enabled) {
    if (_calendar_file.enabled == enabled) {
        return;
    }
    // Changed before saving, because the whole choice is handed to the write. If saving fails, the
    // new state still holds for this run and the code below acts on it.
    _calendar_file.enabled = enabled;
    if (const auto failure = window::write_calendar_file_choice(*preferences_, _calendar_file)) {
        calendar_file_status->setText(
            QString::fromStdString("Could not save the choice: " + *failure));
        set_text_colour(calendar_file_status, window::WARNING_COLOUR);
    } else {
        calendar_file_status->clear();
    }
    // Switched on, the file is there to subscribe to at once, with the rows already loaded.
    if (enabled) {
        _write_calendar_file(*_rows, _rows_source);
    }
}

void TidewellApp::_write_calendar_file(const std::vector<EventRow>& rows, std::string_view source) {
    if (!_calendar_file.enabled) {
        // Callers may hand over rows without looking at the choice first: while it is off, no file
        // is touched and the labels keep their texts.
        return;
    }
    const std::filesystem::path file =
        _calendar_file.path.value_or(window::default_calendar_file(setup_));
    // The alert rules are read at this moment, so a later change to them reaches the file only
    // with another call.
    const SubscriptionWrite written = write_subscription_file(
        file, {source, rows}, _alerts.rules, base::clock::utc_now(), base::clock::local_today());
    if (written.failure) {
        const std::string warning = "The calendar file was not updated: " + *written.failure;
        calendar_file_status->setText(QString::fromStdString(warning));
        set_text_colour(calendar_file_status, window::WARNING_COLOUR);
        // The main status line keeps its text and gains the warning after a space: "Done." becomes
        // "Done. The calendar file was not updated: ...". A caller with its own message must
        // therefore set it before this call, or it would replace the warning.
        const QString before = status_label->text();
        status_label->setText(before.isEmpty() ? QString::fromStdString(warning)
                                               : before + " " + QString::fromStdString(warning));
        set_text_colour(status_label, window::WARNING_COLOUR);
        return;
    }
    // Only a count of exactly 1 takes the singular; an empty file reads "with 0 events."
    calendar_file_status->setText(QString::fromStdString(
        "Updated at " + clock_text(base::clock::local_now()) + " with " +
        std::to_string(written.events) + (written.events == 1 ? " event." : " events.")));
    set_text_colour(calendar_file_status, window::GRAY70);
}

} // namespace tidewell
