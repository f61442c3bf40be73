#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QColor;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tidewell::window {

// The scraping service's address on the Settings page: kept in the settings file beside the key
// when the user gives one, the built-in address otherwise. It writes the address in use into
// the window's `scraper_address` and says changed() when the user applied another.
class ScraperAddressSetting : public QObject {
    Q_OBJECT

public:
    // `report` shows the outcome of applying an address on the Settings page.
    ScraperAddressSetting(std::string& scraper_address,
                          std::optional<std::filesystem::path> settings_path,
                          std::function<void(const std::string&, const QColor&)> report,
                          QObject* parent);

    // The settings file's address, when it names one, replaces the built-in one.
    void load(std::vector<std::string>& startup_messages);
    // The address line under the key's buttons on the Settings page.
    void build(QBoxLayout* column, QWidget* panel);
    // Saves the entry's address (an empty entry: the built-in one) and sends the requests that
    // follow there.
    void apply();

    QLineEdit* entry = nullptr; // the scraping service's address, when saved
    QPushButton* apply_button = nullptr;

signals:
    void changed();

private:
    std::string& scraper_address_;
    std::optional<std::filesystem::path> settings_path_;
    std::function<void(const std::string&, const QColor&)> report_;
    std::string builtin_; // the address before the settings file's replaced it
};

} // namespace tidewell::window
