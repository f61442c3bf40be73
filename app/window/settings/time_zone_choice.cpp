// "Show times in" on the Settings page, and showing the loaded rows in the chosen zone.
#include "app/core/zones/zone_conversion.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/settings/show_times_in_preference.hpp"
#include "base/clock.hpp"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <functional>

namespace tidewell::window {
namespace {

// Runs `action` on a click on `label`, and on Enter or Space while it has the focus: the zone
// line under the table reads like a link to the zone choice.
class ClickableLabel : public QObject {
public:
    // The label becomes the parent and deletes this object with itself, so callers need not keep
    // the pointer. Strong focus lets the Tab key reach the label, which a QLabel does not allow by
    // default.
    ClickableLabel(QLabel* label, std::function<void()> action)
        : QObject(label)
        , label_(label)
        , action_(std::move(action)) {
        label->setCursor(Qt::PointingHandCursor);
        label->setFocusPolicy(Qt::StrongFocus);
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->installEventFilter(this);
    }

protected:
    // Returning true ends the event here; false lets the label handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* click = static_cast<QMouseEvent*>(event);
            // A press that is dragged off the label before the release does nothing.
            if (click->button() == Qt::LeftButton &&
                label_->rect().contains(click->position().toPoint())) {
                action_();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the keypad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                action_();
                return true;
            }
        }
        return false;
    }

private:
    QLabel* label_;
    std::function<void()> action_;
};

} // namespace

QLabel* DisplayChoices::build_zone_line(QWidget* parent) {
    time_zone_label = new QLabel(parent);
    time_zone_label->setTextFormat(Qt::PlainText);
    set_text_colour(time_zone_label, GRAY70);
    time_zone_label->setToolTip("Choose the time zone the times are shown in");
    new ClickableLabel(time_zone_label, [this] {
        emit settings_wanted();
        // The menu exists only once _build_time_zone_choice has run. Selecting its whole text lets
        // the user type a search straight over the current entry.
        if (show_times_in_menu != nullptr) {
            show_times_in_menu->setFocus(Qt::OtherFocusReason);
            show_times_in_menu->lineEdit()->selectAll();
        }
    });
    return time_zone_label;
}

// Needs build_zone_line to have run, as the label is used unchecked.
void DisplayChoices::show_zone_caption(const QString& caption) {
    time_zone_label->setText(caption);
}

void DisplayChoices::_build_time_zone_choice(QVBoxLayout* settings_panels) {
    auto* panel = rounded_panel(settings_panels->parentWidget(), "time_zone_panel");
    panel->setFixedWidth(SETTINGS_PANEL_WIDTH);
    settings_panels->addWidget(panel);

    // One row, so that the page still fits a window of the smallest height.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(16);
    auto* title = new QLabel("Show times in", panel);
    title->setFont(pixel_font(16, true));
    row->addWidget(title, 0, Qt::AlignVCenter);

    show_times_in_menu = new QComboBox(panel);
    show_times_in_menu->setEditable(true);
    // Without this, confirming typed text would add it to the list as a new entry.
    show_times_in_menu->setInsertPolicy(QComboBox::NoInsert);
    show_times_in_menu->setMaxVisibleItems(16);
    // One instant serves the whole list, so all offsets in it belong to the same moment.
    const auto now = base::clock::utc_now();
    QStringList entries;
    for (const auto& choice : {ShowTimesIn{}, ShowTimesIn{ShowTimesIn::Kind::machine, {}},
                               ShowTimesIn{ShowTimesIn::Kind::utc, {}}}) {
        entries << show_times_in_label(choice, now);
    }
    // Each zone with its offset now; the choice itself is kept as the zone id.
    for (const std::string& zone : zone_ids()) {
        // UTC already has its fixed entry above.
        if (zone != "UTC") {
            entries << show_times_in_label(ShowTimesIn{ShowTimesIn::Kind::zone, zone}, now);
        }
    }
    show_times_in_menu->addItems(entries);
    auto* completer = new QCompleter(entries, show_times_in_menu);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in an entry, so "tokyo" finds "Asia/Tokyo (UTC+09:00)"; matching by prefix
    // would need the region typed first.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    show_times_in_menu->setCompleter(completer);
    show_times_in_menu->setCurrentText(show_times_in_label(_show_times_in, now));
    show_times_in_menu->setToolTip(
        "The zone dates and times are shown in. Type to search the zones.");
    row->addWidget(show_times_in_menu, 1);

    // An entry picked from the list or the search, or typed and confirmed; any other text goes
    // back to the current choice.
    auto take = [this](const QString& typed) {
        // Zone ids are spelled as listed: "asia/tokyo" picks "Asia/Tokyo (UTC+09:00)".
        const QString wanted = without_utc_offset(typed);
        // Offsets are left out on both sides of the comparison, so an entry still matches after
        // its zone's offset has changed since the list was built. When no entry matches, the typed
        // text goes on as it is and show_times_in_from_label decides.
        QString text = typed;
        for (int i = 0; i < show_times_in_menu->count(); ++i) {
            const QString entry = show_times_in_menu->itemText(i);
            if (without_utc_offset(entry).compare(wanted, Qt::CaseInsensitive) == 0) {
                text = entry;
                break;
            }
        }
        if (const auto choice = show_times_in_from_label(text)) {
            _set_show_times_in(*choice);
        } else {
            show_times_in_menu->setCurrentText(
                show_times_in_label(_show_times_in, base::clock::utc_now()));
        }
    };
    // One pick can reach `take` more than once, since editingFinished also fires when the field
    // loses focus. The repeat is harmless: _set_show_times_in returns early for an unchanged
    // choice. `take` is captured by copy because it is a local that ends with this method.
    connect(show_times_in_menu, &QComboBox::activated, this,
            [this, take](int index) { take(show_times_in_menu->itemText(index)); });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, take);
    connect(show_times_in_menu->lineEdit(), &QLineEdit::editingFinished, this,
            [this, take] { take(show_times_in_menu->currentText()); });
}

// The text is put right before the choices are compared, so typing "utc" while UTC is already
// chosen still becomes "UTC". Setting the text in code emits neither activated nor
// editingFinished, so this does not lead back into `take`.
void DisplayChoices::_set_show_times_in(const ShowTimesIn& choice) {
    const QString label = show_times_in_label(choice, base::clock::utc_now());
    if (show_times_in_menu != nullptr && show_times_in_menu->currentText() != label) {
        show_times_in_menu->setCurrentText(label);
    }
    if (choice == _show_times_in) {
        return;
    }
    // Stored before the signals go out, so a receiver that asks for the current choice gets the
    // new one.
    _show_times_in = choice;
    emit view_changed();
    emit show_times_in_changed(_show_times_in);
}

} // namespace tidewell::window
