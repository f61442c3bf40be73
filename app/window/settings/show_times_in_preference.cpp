/*
 * Converts between a time zone choice and its text in the Settings menu. The fixed labels serve
 * both directions, so rewording one changes what is shown and what is recognised together; a
 * zone's offset is decoration, added on the way out and stripped on the way back.
 */
#include "app/window/settings/show_times_in_preference.hpp"

#include "app/core/zones/zone_rules.hpp"

#include <QRegularExpression>

namespace tidewell::window {
namespace {

constexpr const char* published_label = "As published";
constexpr const char* machine_label = "This computer's time zone";
constexpr const char* utc_label = "UTC";

} // namespace

QString show_times_in_label(const ShowTimesIn& choice, std::chrono::sys_seconds now) {
    switch (choice.kind) {
    case ShowTimesIn::Kind::published:
        return published_label;
    case ShowTimesIn::Kind::machine:
        return machine_label;
    case ShowTimesIn::Kind::utc:
        return utc_label;
    case ShowTimesIn::Kind::zone:
        break;
    }
    QString entry = QString::fromStdString(choice.zone);
    // The offset is that of `now`, so a zone with daylight saving gets different text over the
    // year. Without an offset the bare id is shown.
    if (const auto offset = utc_offset_text(now, choice.zone)) {
        entry += " (" + QString::fromStdString(*offset) + ")";
    }
    return entry;
}

QString without_utc_offset(const QString& entry) {
    // Anchored at the end and needing a sign and hh:mm, so a plain "UTC" is kept.
    static const QRegularExpression offset(R"(\s*\(UTC[+-]\d\d:\d\d\)$)");
    QString text = entry.trimmed();
    text.remove(offset);
    return text;
}

std::optional<ShowTimesIn> show_times_in_from_label(const QString& label) {
    const QString text = without_utc_offset(label);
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
