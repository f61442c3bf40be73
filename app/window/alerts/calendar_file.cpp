/*
 * Carries the calendar file choice between the preferences and CalendarFileChoice, and works out
 * the default file and the address to subscribe to. Paths are UTF-8 text in the preferences but
 * file-name bytes in memory, so reading encodes and writing decodes; the two have to stay
 * opposites.
 */
#include "app/window/alerts/calendar_file.hpp"

#include "app/core/calendar/calendar_subscription.hpp"
#include "app/window/settings/data_files.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/common/window_setup.hpp"

#include <QFile>
#include <QUrl>

namespace tidewell::window {

CalendarFileChoiceRead read_calendar_file_choice(const Preferences& preferences) {
    CalendarFileChoiceRead read;
    KeyReader reader(preferences);
    read.choice.enabled = reader.get<bool>(PreferenceKey::calendar_file_enabled);
    // Empty text leaves the path unset, which stands for the default file.
    if (const auto text = reader.get<std::string>(PreferenceKey::calendar_file_path);
        !text.empty()) {
        read.choice.path = QFile::encodeName(QString::fromStdString(text)).toStdString();
    }
    // Asked after both reads, so the warning can cover either key.
    read.warning = refused_values_warning(preferences, reader.refused());
    return read;
}

std::optional<std::string> write_calendar_file_choice(Preferences& preferences,
                                                      const CalendarFileChoice& choice) {
    preferences.set(PreferenceKey::calendar_file_enabled, choice.enabled);
    if (choice.path) {
        preferences.set(PreferenceKey::calendar_file_path,
                        QFile::decodeName(choice.path->c_str()).toStdString());
    } else {
        // Removing the key keeps "no path" distinct from a path.
        preferences.remove(PreferenceKey::calendar_file_path);
    }
    return preferences.save();
}

std::filesystem::path default_calendar_file(const WindowSetup& setup) {
    return kept_fetch_file(setup).parent_path() / SUBSCRIPTION_FILE_NAME;
}

QString calendar_file_address(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QFile::decodeName(file.c_str())).toString(QUrl::FullyEncoded);
}

} // namespace tidewell::window
