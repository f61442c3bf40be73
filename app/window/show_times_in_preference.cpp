/*
 * Keeps the user's choice of how times are shown in the preferences file and turns it into menu
 * labels and back. Loading and saving share one key and the stored form that show_times_in_text
 * writes and parse_show_times_in reads. The labels are a separate form: three fixed texts, or the
 * zone id itself.
 */
#include "app/window/show_times_in_preference.hpp"

#include <QDebug>

namespace tidewell::window {
namespace {

QString settings_key() {
    return QString::fromUtf8(ShowTimesIn::settings_key.data(),
                             static_cast<qsizetype>(ShowTimesIn::settings_key.size()));
}

constexpr const char* published_label = "As published";
constexpr const char* machine_label = "This computer's time zone";
constexpr const char* utc_label = "UTC";

} // namespace

std::unique_ptr<PreferencesFile>
open_preferences(const std::optional<std::filesystem::path>& path) {
    return std::make_unique<PreferencesFile>(path ? *path : default_preferences_path());
}

// A kept text that does not parse falls back to a default ShowTimesIn, the same value the "As
// published" label stands for.
ShowTimesIn load_show_times_in(const PreferencesFile& preferences) {
    const QString kept = preferences->value(settings_key()).toString();
    return parse_show_times_in(kept.toStdString()).value_or(ShowTimesIn{});
}

void save_show_times_in(PreferencesFile& preferences, const ShowTimesIn& choice) {
    preferences->setValue(settings_key(), QString::fromStdString(show_times_in_text(choice)));
    // A failed save is only logged, so the caller gets no sign of it.
    if (const auto failure = preferences.save()) {
        qWarning("Preferences could not be saved to %s: %s", preferences.path().c_str(),
                 failure->c_str());
    }
}

QString show_times_in_label(const ShowTimesIn& choice) {
    switch (choice.kind) {
    case ShowTimesIn::Kind::published:
        return published_label;
    case ShowTimesIn::Kind::machine:
        return machine_label;
    case ShowTimesIn::Kind::utc:
        return utc_label;
    // Only a zone leaves the switch; its label is the bare id.
    case ShowTimesIn::Kind::zone:
        break;
    }
    return QString::fromStdString(choice.zone);
}

std::optional<ShowTimesIn> show_times_in_from_label(const QString& label) {
    const QString text = label.trimmed();
    // The fixed labels are tried before the parser: " utc " is trimmed, matches in any letter case
    // and gives Kind::utc at once.
    if (text.compare(published_label, Qt::CaseInsensitive) == 0) {
        return ShowTimesIn{};
    }
    if (text.compare(machine_label, Qt::CaseInsensitive) == 0) {
        return ShowTimesIn{ShowTimesIn::Kind::machine, {}};
    }
    if (text.compare(utc_label, Qt::CaseInsensitive) == 0) {
        return ShowTimesIn{ShowTimesIn::Kind::utc, {}};
    }
    // The keywords of the stored form are not entries of the menu.
    const auto choice = parse_show_times_in(text.toStdString());
    if (choice && choice->kind == ShowTimesIn::Kind::zone) {
        return choice;
    }
    return std::nullopt;
}

} // namespace tidewell::window
