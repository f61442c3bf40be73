// "Show times in" on the Settings page, and showing the loaded rows in the chosen zone.
#include "app/core/zone_conversion.hpp"
#include "app/core/zone_rules.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/layout_helpers.hpp"
#include "app/window/show_times_in_preference.hpp"
#include "app/window/tidewell_app.hpp"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tidewell {

// Builds the combo box, fills it and routes three signals through one handler, which ends in
// _set_show_times_in. settings_panels must already exist, since the panel is added to it.
void TidewellApp::_build_time_zone_choice() {
    auto* panel = window::rounded_panel(settings_panels->parentWidget(), "time_zone_panel");
    panel->setFixedWidth(window::SETTINGS_PANEL_WIDTH);
    settings_panels->addWidget(panel);

    // One row, so that the page still fits a window of the smallest height.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(16);
    auto* title = new QLabel("Show times in", panel);
    title->setFont(window::pixel_font(16, true));
    row->addWidget(title, 0, Qt::AlignVCenter);

    show_times_in_menu = new QComboBox(panel);
    // The box is editable so that zones can be searched by typing; NoInsert keeps typed text from
    // being added to the list as a new entry.
    show_times_in_menu->setEditable(true);
    show_times_in_menu->setInsertPolicy(QComboBox::NoInsert);
    show_times_in_menu->setMaxVisibleItems(16);
    QStringList entries;
    for (const auto& choice : {ShowTimesIn{}, ShowTimesIn{ShowTimesIn::Kind::machine, {}},
                               ShowTimesIn{ShowTimesIn::Kind::utc, {}}}) {
        entries << window::show_times_in_label(choice);
    }
    // UTC is left out here because the fixed choices above already offer it.
    for (const std::string& zone : zone_ids()) {
        if (zone != "UTC") {
            entries << QString::fromStdString(zone);
        }
    }
    show_times_in_menu->addItems(entries);
    auto* completer = new QCompleter(entries, show_times_in_menu);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the entry, so typing "york" finds "America/New_York", not only entries
    // that begin with the typed text.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    show_times_in_menu->setCompleter(completer);
    show_times_in_menu->setCurrentText(window::show_times_in_label(_show_times_in));
    show_times_in_menu->setToolTip(
        "The zone dates and times are shown in. Type to search the zones.");
    row->addWidget(show_times_in_menu, 1);

    // An entry picked from the list or the search, or typed and confirmed; any other text goes
    // back to the current choice.
    auto take = [this](const QString& typed) {
        // Zone ids are spelled as listed: "asia/tokyo" picks "Asia/Tokyo".
        const int listed = show_times_in_menu->findText(typed.trimmed(), Qt::MatchFixedString);
        const QString text = listed >= 0 ? show_times_in_menu->itemText(listed) : typed;
        if (const auto choice = window::show_times_in_from_label(text)) {
            _set_show_times_in(*choice);
        } else {
            show_times_in_menu->setCurrentText(window::show_times_in_label(_show_times_in));
        }
    };
    // The handler is captured by value because these connections outlive this function. One pick
    // can reach it through more than one signal, which does no harm: _set_show_times_in returns
    // early when the choice is unchanged.
    connect(show_times_in_menu, &QComboBox::activated, this,
            [this, take](int index) { take(show_times_in_menu->itemText(index)); });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, take);
    // editingFinished also comes when the field loses focus, so half-typed text is replaced by the
    // current choice as soon as the user moves on.
    connect(show_times_in_menu->lineEdit(), &QLineEdit::editingFinished, this,
            [this, take] { take(show_times_in_menu->currentText()); });
}

void TidewellApp::_set_show_times_in(const ShowTimesIn& choice) {
    const QString label = window::show_times_in_label(choice);
    // The menu may not exist yet. Its text is corrected even if the choice is unchanged, so that
    // "asia/tokyo" becomes the listed spelling.
    if (show_times_in_menu != nullptr && show_times_in_menu->currentText() != label) {
        show_times_in_menu->setCurrentText(label);
    }
    if (choice == _show_times_in) {
        return;
    }
    // Stored first, because both calls below read _show_times_in: one writes it to the
    // preferences, the other converts the rows with it.
    _show_times_in = choice;
    _save_view();
    _refresh_shown_rows();
}

// Converts the loaded rows before presenting them, as present_rows works from the shown rows and
// their timings.
void TidewellApp::_refresh_shown_rows() {
    _rows.show_in(_show_times_in);
    present_rows();
}

// Needs rows already converted by show_in. The same caption goes to the zone line and the time
// column's tooltip, so the two agree.
void TidewellApp::present_rows() {
    const QString caption =
        QString::fromStdString(time_zone_caption(_rows.shown(), _rows.shown_timings()));
    time_zone_label->setText(caption);
    table_model_->set_heading_tooltip(window::TableColumn::time, caption);
    _render_rows();
}

} // namespace tidewell
