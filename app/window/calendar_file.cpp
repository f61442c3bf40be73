/*
 * Keeps the user's choice about the calendar file, whether it is written and where, in the
 * preferences file, and works out its default place and its URL. Reading checks each value by
 * itself: a bad one falls back to its default and is named in one warning, while the other still
 * counts.
 */
#include "app/window/calendar_file.hpp"

#include "app/core/calendar/calendar_subscription.hpp"
#include "app/window/data_files.hpp"
#include "app/window/preferences.hpp"
#include "app/window/preferences_file.hpp"
#include "app/window/tidewell_app.hpp"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace tidewell::window {
namespace {

constexpr const char* ENABLED = "calendar_file/enabled";
constexpr const char* PATH = "calendar_file/path";
// Counted in QString's UTF-16 units, not in bytes.
constexpr qsizetype PATH_LIMIT = 4096;

} // namespace

CalendarFileChoiceRead read_calendar_file_choice(const Preferences& preferences) {
    CalendarFileChoiceRead read;
    const PreferencesFile file(preferences.location());
    // The defaults go back without a warning from here.
    if (file.unreadable() || file.damaged()) {
        return read;
    }
    const QSettings& settings = file.settings();
    std::string bad;
    if (settings.contains(ENABLED)) {
        const QString text = settings.value(ENABLED).toString();
        // Only these two spellings count; "1" or "yes" is reported as bad.
        if (text == "true" || text == "false") {
            read.choice.enabled = text == "true";
        } else {
            bad = ENABLED;
        }
    }
    if (settings.contains(PATH)) {
        const QString text = settings.value(PATH).toString();
        const std::filesystem::path path(QFile::encodeName(text).toStdString());
        // A relative path is refused, and so is one that ends in a slash, as it names no file. An
        // empty text means the default and is not reported.
        if (text.size() <= PATH_LIMIT && path.is_absolute() && path.has_filename()) {
            read.choice.path = path;
        } else if (!text.isEmpty()) {
            bad += (bad.empty() ? "" : ", ") + std::string(PATH);
        }
    }
    if (!bad.empty()) {
        read.warning = "Saved preferences in " + file.path().string() +
                       " hold values this program does not use (" + bad +
                       "); their defaults are used.";
    }
    return read;
}

std::optional<std::string> write_calendar_file_choice(const Preferences& preferences,
                                                      const CalendarFileChoice& choice) {
    PreferencesFile file(preferences.location());
    QSettings& settings = file.settings();
    settings.setValue(ENABLED, choice.enabled);
    if (choice.path) {
        settings.setValue(PATH, QFile::decodeName(choice.path->c_str()));
    } else {
        // With the key gone, the next read finds no path and leaves it unset.
        settings.remove(PATH);
    }
    return file.save();
}

std::filesystem::path default_calendar_file(const WindowSetup& setup) {
    return kept_fetch_file(setup).parent_path() / SUBSCRIPTION_FILE_NAME;
}

QString calendar_file_address(const std::filesystem::path& file) {
    // Full encoding turns a space in a folder name into %20.
    return QUrl::fromLocalFile(QFile::decodeName(file.c_str())).toString(QUrl::FullyEncoded);
}

} // namespace tidewell::window
