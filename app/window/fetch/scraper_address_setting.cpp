/*
 * Keeps the scraping service address in use in a string that the caller owns and shares by
 * reference. The string's value at construction counts as the built-in address; load() may then
 * replace or clear it from the settings file, and build() shows the result, so the calls go in
 * that order. apply() checks the typed text, saves it, switches the shared string and emits
 * changed(); a failure in the check or the save leaves the address in use as it was.
 */
#include "app/window/fetch/scraper_address_setting.hpp"

#include "app/core/files/scraper_address.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "base/text/text.hpp"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <variant>

namespace tidewell::window {

// The referenced string must outlive this object. builtin_ copies it here, so a saved address must
// not be in it yet, or it would pass for the built-in one.
ScraperAddressSetting::ScraperAddressSetting(
    std::string& scraper_address, std::optional<std::filesystem::path> settings_path,
    std::function<void(const std::string&, const QColor&)> report, QObject* parent)
    : QObject(parent)
    , scraper_address_(scraper_address)
    , settings_path_(std::move(settings_path))
    , report_(std::move(report))
    , builtin_(scraper_address) {}

void ScraperAddressSetting::load(std::vector<std::string>& startup_messages) {
    try {
        if (auto saved = _load_scraper_url(settings_path_)) {
            scraper_address_ = std::move(*saved);
        }
    } catch (const std::runtime_error& error) {
        // A file that could not be read at all was reported for the key already, and no key was
        // loaded from it; applying one writes the file anew, without an address.
        const std::string key_message =
            std::string("Saved API key could not be loaded: ") + error.what();
        // The whole text is compared, so this wording must stay equal to the one the key's loading
        // reports. If they differ, the address is cleared and a second message appears for the
        // same unreadable file.
        if (std::ranges::find(startup_messages, key_message) != startup_messages.end()) {
            return;
        }
        // The key is not sent to an address the user did not choose: requests fail until the
        // address is mended on the Settings page.
        scraper_address_.clear();
        startup_messages.push_back(
            std::string("Saved scraping service address could not be used: ") + error.what());
    }
}

void ScraperAddressSetting::build(QBoxLayout* column, QWidget* panel) {
    auto* title = new QLabel("Scraping service address", panel);
    add_padded(column, title, {24, 16, 24, 6}, Qt::AlignLeft);

    auto* row = new QWidget(panel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    entry = new QLineEdit(row);
    entry->setPlaceholderText(
        QString::fromStdString(builtin_.empty() ? "https://scraper.example" : builtin_));
    entry->setFixedHeight(38);
    // The entry holds text only for an address other than the built-in one, which shows as the
    // placeholder instead.
    if (scraper_address_ != builtin_) {
        entry->setText(QString::fromStdString(scraper_address_));
    }
    connect(entry, &QLineEdit::returnPressed, this, [this] { apply(); });
    line->addWidget(entry, 1);
    apply_button = new QPushButton("Apply address", row);
    apply_button->setFixedWidth(150);
    connect(apply_button, &QPushButton::clicked, this, [this] { apply(); });
    line->addWidget(apply_button);
    add_padded(column, row, {24, 0, 24, 0});
}

void ScraperAddressSetting::apply() {
    const std::string typed = entry->text().toStdString();
    std::optional<std::string> address;
    // Blank text, spaces included, skips the check and leaves address unset, which stands for the
    // built-in address in the steps below.
    if (!base::text::trim(typed).empty()) {
        auto checked = checked_scraper_address(typed);
        if (const auto* error = std::get_if<ScraperAddressError>(&checked)) {
            report_("Not a scraping service address: " + error->reason + ".", FAILURE_COLOUR);
            return;
        }
        address = std::get<std::string>(std::move(checked));
    }
    try {
        // Saving comes before the switch, so after a failed write the old address stays in use and
        // the typed text stays in the entry.
        _save_scraper_url(address, settings_path_);
    } catch (const std::runtime_error& error) {
        report_(std::string("Could not save the scraping service address: ") + error.what(),
                FAILURE_COLOUR);
        return;
    }

    // Set before changed() is emitted, so that listeners already read the new address.
    scraper_address_ = address.value_or(builtin_);
    // The clients copy the address when made, so the window makes them anew.
    emit changed();
    entry->setText(QString::fromStdString(address.value_or("")));
    if (address) {
        report_("Requests go to the scraping service at " + *address + ".", SUCCESS_COLOUR);
    } else if (!builtin_.empty()) {
        report_("Saved address removed; requests go to the built-in address " + builtin_ + ".",
                SUCCESS_COLOUR);
    } else {
        report_("Saved address removed; this build has no address of its own, so requests "
                "fail until one is given.",
                FAILURE_COLOUR);
    }
}

} // namespace tidewell::window
