#include "cli/history_output.hpp"

#include "app/core/csv_export.hpp"
#include "cli/events_json.hpp"

#include <cstdio>
#include <sstream>

namespace tidewell::cli {
namespace {

const history::ArchivedValue* revised_from(const history::ArchivedRelease& release) {
    return release.previous_revised() ? &release.first_previous : nullptr;
}

} // namespace

std::string utc_text(const history::ArchivedRelease& release) {
    if (!release.utc) {
        return {};
    }
    const auto day = std::chrono::floor<std::chrono::days>(*release.utc);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{*release.utc - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string history_csv(const std::vector<history::ArchivedRelease>& releases) {
    std::ostringstream out;
    out << "\xEF\xBB\xBF";
    std::vector<std::string_view> header(DISPLAY_COLUMNS.begin(), DISPLAY_COLUMNS.end());
    header.insert(header.end(), HISTORY_COLUMNS.begin(), HISTORY_COLUMNS.end());
    write_csv_line(out, header);
    for (const auto& release : releases) {
        std::vector<std::string_view> fields;
        for (const auto column : DISPLAY_COLUMNS) {
            fields.push_back(*release.row.field(column));
        }
        const std::string utc = utc_text(release);
        const auto* first = revised_from(release);
        fields.insert(fields.end(),
                      {release.row.time_zone, utc,
                       first != nullptr ? std::string_view(first->text) : "", release.row.outcome});
        write_csv_line(out, fields);
    }
    return std::move(out).str();
}

std::string history_json(const std::vector<history::ArchivedRelease>& releases) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& release : releases) {
        nlohmann::ordered_json object = event_object(release.row);
        const auto* first = revised_from(release);
        object["Published"]["Revised from"] = first != nullptr ? first->published : "";
        object["UTC"] = utc_text(release);
        object["Revised from"] = first != nullptr ? first->text : "";
        array.push_back(std::move(object));
    }
    return json_text(array);
}

} // namespace tidewell::cli
