// The "Settings" page: entering, showing and applying the scraping-service API key.
#include "app/core/settings_store.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/layout_helpers.hpp"
#include "app/window/tidewell_app.hpp"
#include "orrery/forex_factory.hpp"
#include "base/text/text.hpp"
#include "quillon/quillon.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tidewell {

void TidewellApp::_build_settings() {
    using window::add_padded;
    auto* grid = new QGridLayout(settings_tab);
    grid->setContentsMargins(32, 32, 32, 32);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    // The page's panels stand in one column at the top; the API panel comes first.
    auto* panels = new QWidget(settings_tab);
    settings_panels = new QVBoxLayout(panels);
    settings_panels->setContentsMargins(0, 0, 0, 0);
    settings_panels->setSpacing(16);
    grid->addWidget(panels, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto* panel = window::rounded_panel(panels, "settings_panel");
    panel->setFixedWidth(520);
    settings_panels->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel("API access", panel);
    title->setFont(window::pixel_font(22, true));
    add_padded(column, title, {24, 24, 24, 8}, Qt::AlignLeft);

    auto* description = new QLabel(
        "Enter your Velloro API key to enable calendar requests and API tracking.", panel);
    description->setWordWrap(true);
    description->setMaximumWidth(450);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    add_padded(column, description, {24, 0, 24, 18});

    api_key_entry = new QLineEdit(panel);
    api_key_entry->setPlaceholderText("API key");
    api_key_entry->setEchoMode(QLineEdit::Password);
    api_key_entry->setFixedHeight(38);
    add_padded(column, api_key_entry, {24, 0, 24, 10});
    connect(api_key_entry, &QLineEdit::returnPressed, this, [this] { _apply_api_key(); });

    _api_key_visible = false;

    auto* actions = new QWidget(panel);
    auto* actions_row = new QHBoxLayout(actions);
    actions_row->setContentsMargins(0, 0, 0, 0);
    apply_api_key_button = new QPushButton("Apply API key", actions);
    apply_api_key_button->setFixedWidth(150);
    window::set_accent(apply_api_key_button);
    connect(apply_api_key_button, &QPushButton::clicked, this, [this] { _apply_api_key(); });
    actions_row->addWidget(apply_api_key_button, 1, Qt::AlignLeft);
    show_api_key_button = new QPushButton("Show", actions);
    show_api_key_button->setFixedWidth(80);
    QPalette show_palette = show_api_key_button->palette();
    show_palette.setColor(QPalette::Button, window::GRAY30);
    show_api_key_button->setPalette(show_palette);
    connect(show_api_key_button, &QPushButton::clicked, this,
            [this] { _toggle_api_key_visibility(); });
    actions_row->addWidget(show_api_key_button, 0, Qt::AlignRight);
    add_padded(column, actions, {24, 0, 24, 0});

    api_key_status = new QLabel(
        "The key is saved beside the app and loaded automatically when the app starts.", panel);
    // Error texts carry file paths, which may hold anything.
    api_key_status->setTextFormat(Qt::PlainText);
    api_key_status->setWordWrap(true);
    api_key_status->setMaximumWidth(450);
    api_key_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    set_text_colour(api_key_status, window::GRAY70);
    add_padded(column, api_key_status, {24, 16, 24, 24});
}

void TidewellApp::_toggle_api_key_visibility() {
    _api_key_visible = !_api_key_visible;
    if (_api_key_visible) {
        api_key_entry->setEchoMode(QLineEdit::Normal);
        show_api_key_button->setText("Hide");
    } else {
        api_key_entry->setEchoMode(QLineEdit::Password);
        show_api_key_button->setText("Show");
    }
}

void TidewellApp::_apply_api_key() {
    const std::string api_key = base::text::trim(api_key_entry->text().toStdString());
    if (api_key.empty()) {
        api_key_status->setText("Enter a non-empty API key before applying it.");
        set_text_colour(api_key_status, window::FAILURE_COLOUR);
        return;
    }
    try {
        _save_api_key(api_key, setup_.settings_path);
    } catch (const SettingsIoError& error) {
        api_key_status->setText(
            QString::fromStdString(std::string("Could not save API key: ") + error.what()));
        set_text_colour(api_key_status, window::FAILURE_COLOUR);
        return;
    }
    _activate_api_key(api_key);
    api_key_status->setText("API key applied to both event sources and saved beside the app.");
    set_text_colour(api_key_status, window::SUCCESS_COLOUR);
    status_label->setText("API key applied and saved beside the app. Fetch events when ready.");
    tabs->setCurrentWidget(calendar_tab);
}

void TidewellApp::_activate_api_key(const std::string& api_key) {
    _orrery_client->api_key(api_key);
    _quillon_client->api_key(api_key);
    _api_key = api_key;
    fetch_button->setEnabled(true);
}

} // namespace tidewell
