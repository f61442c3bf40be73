/*
 * Loads the alert choices from the settings file into a struct that starts out with its defaults,
 * and stores them back under the same keys. Reading overwrites a field only once its stored value
 * has passed a check, so a missing key quietly keeps the default and an unusable one is also named
 * in the warning. Watches are judged one by one, the other list as a whole. Reader and writer meet
 * only in the key constants, so a key changed here loses the values already saved under it.
 */
#include "app/window/alert_preferences.hpp"

#include "app/core/rows/watch_key.hpp"
#include "app/window/preferences.hpp"
#include "app/window/preferences_file.hpp"

#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace tidewell::window {
namespace {

constexpr const char* HIGH_IMPACT = "alerts/high_impact";
constexpr const char* CURRENCIES = "alerts/currencies";
constexpr const char* LEAD_MINUTES = "alerts/lead_minutes";
constexpr const char* WATCHED = "alerts/watched";
constexpr const char* KEEP_IN_TRAY = "alerts/keep_in_tray";
constexpr const char* REFRESH_OFFERED = "alerts/refresh_offered";

constexpr qsizetype CURRENCIES_LIMIT = 500;
constexpr qsizetype CURRENCY_CODE_LIMIT = 16;

// A list as QSettings reads it back: an ini value with unquoted commas is a list already.
QStringList items_of(const QVariant& value) {
    // A list of one entry can come back as plain text, so "USD" becomes a list of one. Empty text
    // becomes no entries at all; a single blank entry would make the currency check refuse the
    // key.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    const QString text = value.toString();
    return text.isEmpty() ? QStringList{} : QStringList{text};
}

std::vector<std::string> to_strings(const QStringList& items) {
    std::vector<std::string> strings;
    for (const QString& item : items) {
        strings.push_back(item.trimmed().toStdString());
    }
    return strings;
}

QStringList to_texts(const std::vector<std::string>& items) {
    QStringList texts;
    for (const std::string& item : items) {
        texts << QString::fromStdString(item);
    }
    return texts;
}

} // namespace

AlertPreferencesRead read_alert_preferences(const Preferences& preferences) {
    AlertPreferencesRead read;
    // The settings reference below points into this object, so it has to stay alive for the whole
    // read.
    const PreferencesFile file(preferences.location());
    // Leaves before a key is looked at, so a damaged file never gives a mix of stored and default
    // values.
    if (file.unreadable() || file.damaged()) {
        return read;
    }
    const QSettings& settings = file.settings();
    AlertPreferences& alerts = read.alerts;
    std::vector<std::string> bad;
    // Accepts exactly "true" or "false". Other text, such as "1" or "True", puts the key into the
    // warning and leaves the target at its default.
    const auto flag = [&](const char* key, bool& target) {
        if (!settings.contains(key)) {
            return;
        }
        const QString text = settings.value(key).toString();
        if (text != "true" && text != "false") {
            bad.emplace_back(key);
            return;
        }
        target = text == "true";
    };
    // All or nothing: one blank or overlong entry, or one entry too many, refuses the whole key
    // and leaves the target as it was. 500 currencies pass and 501 do not. The length is taken
    // before trimming, so blanks around a code count towards its 16 characters.
    const auto list = [&](const char* key, std::vector<std::string>& target, qsizetype most,
                          qsizetype longest) {
        if (!settings.contains(key)) {
            return;
        }
        const QStringList items = items_of(settings.value(key));
        if (items.size() > most || std::ranges::any_of(items, [&](const QString& item) {
                return item.trimmed().isEmpty() || item.size() > longest;
            })) {
            bad.emplace_back(key);
            return;
        }
        target = to_strings(items);
    };
    flag(HIGH_IMPACT, alerts.rules.high_impact);
    list(CURRENCIES, alerts.rules.currencies, CURRENCIES_LIMIT, CURRENCY_CODE_LIMIT);
    // Each watch stands alone: an entry that cannot be used drops itself, not the others.
    std::size_t dropped = 0;
    if (settings.contains(WATCHED)) {
        for (const QString& item : items_of(settings.value(WATCHED))) {
            std::string key = item.trimmed().toStdString();
            // The size grows by one at a time and is tested before each push, so equality is
            // enough to stop at the limit. The first fitting watches in file order stay, and the
            // ones after them count as dropped.
            if (!watch_key_fits(key) || alerts.rules.watched.size() == WATCHED_LIMIT) {
                ++dropped;
            } else {
                alerts.rules.watched.push_back(std::move(key));
            }
        }
    }
    if (settings.contains(LEAD_MINUTES)) {
        // toInt() gives 0 for text that is no number, so success is read from this flag and not
        // from the value. A real number must still be one of ALERT_LEADS.
        bool number = false;
        const int lead = settings.value(LEAD_MINUTES).toString().toInt(&number);
        if (number && std::ranges::find(ALERT_LEADS, lead) != ALERT_LEADS.end()) {
            alerts.rules.lead_minutes = lead;
        } else {
            bad.emplace_back(LEAD_MINUTES);
        }
    }
    flag(KEEP_IN_TRAY, alerts.keep_in_tray);
    flag(REFRESH_OFFERED, alerts.refresh_offered);
    std::vector<std::string> warnings;
    if (!bad.empty()) {
        std::string keys;
        for (const std::string& key : bad) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        warnings.push_back("Saved preferences in " + file.path().string() +
                           " hold values this program does not use (" + keys +
                           "); their defaults are used.");
    }
    if (dropped > 0) {
        warnings.push_back("Saved preferences in " + file.path().string() + " hold " +
                           std::to_string(dropped) + (dropped == 1 ? " watch" : " watches") +
                           " this program cannot use (" + WATCHED +
                           "); the other watches are kept.");
    }
    if (!warnings.empty()) {
        // There are at most two warnings, one for refused keys and one for dropped watches, so
        // front and back cover them all. A third kind would need a real join here.
        read.warning = warnings.front() + (warnings.size() > 1 ? " " + warnings.back() : "");
    }
    return read;
}

std::optional<std::string> write_alert_preferences(const Preferences& preferences,
                                                   const AlertPreferences& alerts) {
    PreferencesFile file(preferences.location());
    QSettings& settings = file.settings();
    // Stores each choice, defaults included, before the single save, whose failure reason goes
    // straight to the caller.
    settings.setValue(HIGH_IMPACT, alerts.rules.high_impact);
    settings.setValue(CURRENCIES, to_texts(alerts.rules.currencies));
    settings.setValue(LEAD_MINUTES, alerts.rules.lead_minutes);
    settings.setValue(WATCHED, to_texts(alerts.rules.watched));
    settings.setValue(KEEP_IN_TRAY, alerts.keep_in_tray);
    settings.setValue(REFRESH_OFFERED, alerts.refresh_offered);
    return file.save();
}

} // namespace tidewell::window
