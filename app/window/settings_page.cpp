// The "Settings" page: entering, showing and applying the scraping-service API key.
#include "app/core/files/settings_store.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/fetch/scraper_address_setting.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/text/text.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {
namespace {

// Where the key is saved, as the page says it: an installed copy keeps it in the user's
// configuration folder.
std::string key_place(const WindowSetup& setup) {
    // A settings path given in the setup is described as beside the app. Without one the store's
    // own place text decides: "the app folder" also becomes "beside the app", and other places are
    // named after "in".
    if (!setup.settings_path) {
        if (const std::string place = settings_place_text(); place != "the app folder") {
            return "in " + place;
        }
    }
    return "beside the app";
}

// Keeps the scrolled column of panels as tall as its text needs at its width, wrapped lines
// included: the view scrolls instead of squeezing a panel.
class FollowViewport : public QObject {
public:
    // The filter is a child of the view and is deleted with it, so the caller need not keep a
    // pointer.
    FollowViewport(QWidget* view, QWidget* content)
        : QObject(view)
        , view_(view)
        , content_(content) {
        view->installEventFilter(this);
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's layout request matters as much as the view's resize: it comes, for
        // example, when a longer status text wraps onto another line and the column has to grow.
        if ((watched == view_ && event->type() == QEvent::Resize) ||
            (watched == content_ && event->type() == QEvent::LayoutRequest)) {
            const int width = window::SETTINGS_PANEL_WIDTH;
            // heightForWidth returns -1 when nothing in the layout depends on the width, and the
            // minimum height then wins. With a minimum of 300 and a wrapped height of 340 the
            // content gets 340.
            content_->resize(width, std::max(content_->minimumSizeHint().height(),
                                             content_->heightForWidth(width)));
        }
        // The events are just observed; the view and the content still handle them.
        return false;
    }

private:
    QWidget* view_;
    QWidget* content_;
};

} // namespace

// Builds the page's widgets, among them api_key_entry, api_key_status and show_api_key_button,
// which _apply_api_key and _toggle_api_key_visibility use, so it has to run before either.
// settings_panels is kept in a member, so that further panels can be added below the API panel.
void TidewellApp::_build_settings() {
    using window::add_padded;
    auto* grid = new QGridLayout(settings_tab);
    grid->setContentsMargins(32, 32, 32, 32);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    // The page's panels stand in one column at the top; the API panel comes first. The column
    // scrolls where the window is too low for all of them, so no panel is ever squeezed.
    auto* scroll = new QScrollArea(settings_tab);
    scroll->setFrameShape(QFrame::NoFrame);
    // FollowViewport sets the column's size; a resizable scroll area would fit the column to the
    // viewport and undo that.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Centres the fixed-width column where the viewport is wider than it.
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* panels = new QWidget(scroll);
    panels->setAutoFillBackground(false);
    settings_panels = new QVBoxLayout(panels);
    settings_panels->setContentsMargins(0, 0, 0, 0);
    settings_panels->setSpacing(16);
    scroll->setWidget(panels);
    new FollowViewport(scroll->viewport(), panels);
    grid->addWidget(scroll, 0, 0);
    auto* panel = window::rounded_panel(panels, "settings_panel");
    panel->setFixedWidth(window::SETTINGS_PANEL_WIDTH);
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
    description->setFixedWidth(450);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    add_padded(column, description, {24, 0, 24, 18});

    api_key_entry = new QLineEdit(panel);
    api_key_entry->setPlaceholderText("API key");
    // The hidden echo mode, the "Show" label and a false _api_key_visible describe one state; the
    // toggle changes all three together, so they have to start out in step.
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
    // A copy of the palette is changed and set back, so the button's other colours stay as they
    // are.
    QPalette show_palette = show_api_key_button->palette();
    show_palette.setColor(QPalette::Button, window::GRAY30);
    show_api_key_button->setPalette(show_palette);
    connect(show_api_key_button, &QPushButton::clicked, this,
            [this] { _toggle_api_key_visibility(); });
    actions_row->addWidget(show_api_key_button, 0, Qt::AlignRight);
    add_padded(column, actions, {24, 0, 24, 0});
    // Called at this point so that what it adds to the column stands between the buttons and the
    // status text.
    scraper_address->build(column, panel);

    api_key_status = new QLabel(QString::fromStdString("The key is saved " + key_place(setup_) +
                                                       " and loaded automatically when the app "
                                                       "starts."),
                                panel);
    // Error texts carry file paths, which may hold anything.
    api_key_status->setTextFormat(Qt::PlainText);
    api_key_status->setWordWrap(true);
    api_key_status->setFixedWidth(450);
    api_key_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    set_text_colour(api_key_status, window::GRAY70);
    add_padded(column, api_key_status, {24, 16, 24, 24});
}

// Changes how the entry is displayed; its text stays as typed, so a key can be applied in either
// state.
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

// Runs for the button and for Return in the entry. Both early returns leave the entry's text in
// place and stay on this page, so the user can correct the key and try again.
void TidewellApp::_apply_api_key() {
    // Spaces around a pasted key are dropped, and an entry of spaces alone becomes empty and is
    // refused below.
    const std::string api_key = base::text::trim(api_key_entry->text().toStdString());
    if (api_key.empty()) {
        api_key_status->setText("Enter a non-empty API key before applying it.");
        set_text_colour(api_key_status, window::FAILURE_COLOUR);
        return;
    }
    try {
        // Saved before it is activated, so after a failed save the clients go on with the key they
        // had.
        _save_api_key(api_key, setup_.settings_path);
    } catch (const SettingsIoError& error) {
        api_key_status->setText(
            QString::fromStdString(std::string("Could not save API key: ") + error.what()));
        set_text_colour(api_key_status, window::FAILURE_COLOUR);
        return;
    }
    _activate_api_key(api_key);
    const std::string place = key_place(setup_);
    api_key_status->setText(
        QString::fromStdString("API key applied to both event sources and saved " + place + "."));
    set_text_colour(api_key_status, window::SUCCESS_COLOUR);
    // api_key_status stands on this page, which the tab switch below leaves, so the result is also
    // written to status_label.
    status_label->setText(QString::fromStdString("API key applied and saved " + place +
                                                 ". Fetch events when ready."));
    tabs->setCurrentWidget(calendar_tab);
}

// Gives both clients and _api_key the same key, so that they do not drift apart, and then allows
// fetching. The key is taken as it comes: a caller has to rule out an empty one first, as
// _apply_api_key does.
void TidewellApp::_activate_api_key(const std::string& api_key) {
    _orrery_client->api_key(api_key);
    _quillon_client->api_key(api_key);
    _api_key = api_key;
    fetch_button->setEnabled(true);
}

} // namespace tidewell
