/*
 * Builds the settings panel for the calendar file and rewrites that file when write() is called
 * with the choice on. A toggle of the box goes through set_enabled(), which saves the choice and,
 * when switching on, calls write() with the rows already loaded. Both report in the panel's status
 * label, and a failed write adds its warning to the window's status line too. The preferences, the
 * rows and that status line are held by reference, so they have to outlive the controller.
 */
#include "app/window/alerts/calendar_file_controller.hpp"

#include "app/core/calendar/calendar_subscription.hpp"
#include "app/core/fetch/fetch_cache.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/common/text_colour.hpp"
#include "base/clock.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tidewell::window {
namespace {

// As wide as the other panels' wrapped texts.
constexpr int WRAPPED_WIDTH = 450;

} // namespace

CalendarFileController::CalendarFileController(QObject* parent, const Places& places,
                                               const LoadedRows& rows, Hooks hooks,
                                               std::vector<std::string>& startup_messages)
    : QObject(parent)
    , preferences_(places.preferences)
    , default_file_(places.default_file)
    , status_label_(places.status_label)
    , rows_(rows)
    , hooks_(std::move(hooks)) {
    CalendarFileChoiceRead read = read_calendar_file_choice(preferences_);
    // A refused value does not stop the construction: the warning goes to the caller's list, and
    // the panel is built from the choice that was read.
    if (read.warning) {
        startup_messages.push_back(std::move(*read.warning));
    }
    // Taken over before the widgets are made, because the box and the address below start from it.
    choice = std::move(read.choice);

    QGridLayout* grid = add_settings_panel(&places.settings_panels, "calendar_file_panel");
    QWidget* panel = grid->parentWidget();
    auto* title = new QLabel("Calendar file", panel);
    title->setFont(pixel_font(16, true));
    grid->addWidget(title, 0, 0, 1, 2);

    enabled_box = new QCheckBox("Keep a calendar file for calendar apps", panel);
    // Set before toggled is connected, so showing a stored "on" neither saves the preferences nor
    // writes the file.
    enabled_box->setChecked(choice.enabled);
    grid->addWidget(enabled_box, 1, 0, 1, 2);

    auto* hint = new QLabel("After every fetch it holds the watched releases and, with the High "
                            "impact rule on, the High impact ones, each with an alarm at the "
                            "alert lead. Subscribe to this address in your calendar app:",
                            panel);
    hint->setWordWrap(true);
    hint->setMaximumWidth(WRAPPED_WIDTH);
    grid->addWidget(hint, 2, 0, 1, 2);

    // Worked out once, here. Code that changes choice.path later has to set this label again, or
    // the panel and the copy button keep giving the old address.
    address_label = new QLabel(calendar_file_address(file()), panel);
    address_label->setTextFormat(Qt::PlainText);
    address_label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    address_label->setWordWrap(true);
    address_label->setMaximumWidth(WRAPPED_WIDTH);
    grid->addWidget(address_label, 3, 0);
    copy_address_button = new QPushButton("Copy address", panel);
    grid->addWidget(copy_address_button, 3, 1, Qt::AlignRight | Qt::AlignTop);

    status = new QLabel(panel);
    status->setTextFormat(Qt::PlainText); // failures quote paths
    status->setWordWrap(true);
    status->setMaximumWidth(WRAPPED_WIDTH);
    set_text_colour(status, GRAY70);
    grid->addWidget(status, 4, 0, 1, 2);

    connect(enabled_box, &QCheckBox::toggled, this, [this](bool on) { set_enabled(on); });
    connect(copy_address_button, &QPushButton::clicked, this, [this] {
        // Copies the label's text, so the clipboard holds exactly the address on show.
        QApplication::clipboard()->setText(address_label->text());
        status->setText("Address copied.");
        set_text_colour(status, GRAY70);
    });
}

void CalendarFileController::set_enabled(bool enabled) {
    // A call that changes nothing neither saves nor rewrites the file.
    if (choice.enabled == enabled) {
        return;
    }
    choice.enabled = enabled;
    // When saving fails, the new choice still holds for this run; only the preferences file lacks
    // it.
    if (const auto failure = write_calendar_file_choice(preferences_, choice)) {
        status->setText(QString::fromStdString("Could not save the choice: " + *failure));
        set_text_colour(status, WARNING_COLOUR);
    } else {
        status->clear();
    }
    // Switched on, the file is there to subscribe to at once, with the rows already loaded.
    if (enabled) {
        // choice.enabled is already set above; write() would return at once without it.
        write(*rows_, hooks_.rows_source());
    }
}

void CalendarFileController::write(const std::vector<EventRow>& rows, std::string_view source) {
    if (!choice.enabled) {
        return;
    }
    // The rules are asked for at each write, so a change to them counts from the next write on.
    const SubscriptionWrite written = write_subscription_file(
        file(), {source, rows}, hooks_.rules(), base::clock::utc_now(), base::clock::local_today());
    if (written.failure) {
        const std::string warning = "The calendar file was not updated: " + *written.failure;
        status->setText(QString::fromStdString(warning));
        set_text_colour(status, WARNING_COLOUR);
        // Text already on the status line is kept and the warning follows it after a space; the
        // whole line then takes the warning colour. An empty line gets the warning alone.
        const QString before = status_label_.text();
        status_label_.setText(before.isEmpty() ? QString::fromStdString(warning)
                                               : before + " " + QString::fromStdString(warning));
        set_text_colour(&status_label_, WARNING_COLOUR);
        return;
    }
    // Replaces an earlier warning in the panel, so the label tells of the latest write. A count of
    // 0 reads "0 events.", 1 reads "1 event."
    status->setText(QString::fromStdString("Updated at " + clock_text(base::clock::local_now()) +
                                           " with " + std::to_string(written.events) +
                                           (written.events == 1 ? " event." : " events.")));
    set_text_colour(status, GRAY70);
}

std::filesystem::path CalendarFileController::file() const {
    // Looked up at each use, so the default applies for as long as the choice has no path.
    return choice.path.value_or(default_file_);
}

} // namespace tidewell::window
