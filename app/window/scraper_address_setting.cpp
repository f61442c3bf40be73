// The scraping service's address on the Settings page: kept in the settings file beside the key
// when the user gives one, the built-in address otherwise.
#include "app/core/files/scraper_address.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/layout_helpers.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/text/text.hpp"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <variant>

namespace tidewell {
namespace {

void show_result(QLabel* status, const std::string& text, const QColor& colour) {
    status->setText(QString::fromStdString(text));
    set_text_colour(status, colour);
}

} // namespace

void TidewellApp::load_scraper_address(std::vector<std::string>& startup_messages) {
    builtin_scraper_url_ = setup_.endpoints.scraper;
    try {
        if (auto saved = _load_scraper_url(setup_.settings_path)) {
            setup_.endpoints.scraper = std::move(*saved);
        }
    } catch (const std::runtime_error& error) {
        // A file that could not be read at all was reported for the key already, and no key was
        // loaded from it; applying one writes the file anew, without an address.
        const std::string key_message =
            std::string("Saved API key could not be loaded: ") + error.what();
        if (std::ranges::find(startup_messages, key_message) != startup_messages.end()) {
            return;
        }
        // The key is not sent to an address the user did not choose: requests fail until the
        // address is mended on the Settings page.
        setup_.endpoints.scraper.clear();
        startup_messages.push_back(
            std::string("Saved scraping service address could not be used: ") + error.what());
    }
}

void TidewellApp::build_scraper_address(QBoxLayout* column, QWidget* panel) {
    auto* title = new QLabel("Scraping service address", panel);
    window::add_padded(column, title, {24, 16, 24, 6}, Qt::AlignLeft);

    auto* row = new QWidget(panel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    scraper_url_entry = new QLineEdit(row);
    scraper_url_entry->setPlaceholderText(QString::fromStdString(
        builtin_scraper_url_.empty() ? "https://scraper.example" : builtin_scraper_url_));
    scraper_url_entry->setFixedHeight(38);
    if (setup_.endpoints.scraper != builtin_scraper_url_) {
        scraper_url_entry->setText(QString::fromStdString(setup_.endpoints.scraper));
    }
    connect(scraper_url_entry, &QLineEdit::returnPressed, this, [this] { _apply_scraper_url(); });
    line->addWidget(scraper_url_entry, 1);
    apply_scraper_url_button = new QPushButton("Apply address", row);
    apply_scraper_url_button->setFixedWidth(150);
    connect(apply_scraper_url_button, &QPushButton::clicked, this,
            [this] { _apply_scraper_url(); });
    line->addWidget(apply_scraper_url_button);
    window::add_padded(column, row, {24, 0, 24, 0});
}

void TidewellApp::_apply_scraper_url() {
    const std::string typed = scraper_url_entry->text().toStdString();
    std::optional<std::string> address;
    if (!base::text::trim(typed).empty()) {
        auto checked = checked_scraper_address(typed);
        if (const auto* error = std::get_if<ScraperAddressError>(&checked)) {
            show_result(api_key_status, "Not a scraping service address: " + error->reason + ".",
                        window::FAILURE_COLOUR);
            return;
        }
        address = std::get<std::string>(std::move(checked));
    }
    try {
        _save_scraper_url(address, setup_.settings_path);
    } catch (const std::runtime_error& error) {
        show_result(api_key_status,
                    std::string("Could not save the scraping service address: ") + error.what(),
                    window::FAILURE_COLOUR);
        return;
    }

    setup_.endpoints.scraper = address.value_or(builtin_scraper_url_);
    // The clients copy the address when made; the widget choices go into them at each fetch.
    make_clients(_api_key);
    scraper_url_entry->setText(QString::fromStdString(address.value_or("")));
    if (address) {
        show_result(api_key_status, "Requests go to the scraping service at " + *address + ".",
                    window::SUCCESS_COLOUR);
    } else if (!builtin_scraper_url_.empty()) {
        show_result(api_key_status,
                    "Saved address removed; requests go to the built-in address " +
                        builtin_scraper_url_ + ".",
                    window::SUCCESS_COLOUR);
    } else {
        show_result(api_key_status,
                    "Saved address removed; this build has no address of its own, so requests "
                    "fail until one is given.",
                    window::FAILURE_COLOUR);
    }
}

} // namespace tidewell
