#include "cli/history_output.hpp"

#include "app/core/rows/csv_export.hpp"
#include "cli/events_json.hpp"

#include <cstdio>

namespace tidewell::cli {
namespace {

// What is gathered before it is handed over.
constexpr std::streamoff PIECE_SIZE = 64 * 1024;

const history::ArchivedValue* revised_from(const history::ArchivedRelease& release) {
    return release.previous_revised() ? &release.first_previous : nullptr;
}

void write_csv_release(std::ostream& out, const history::ArchivedRelease& release) {
    std::vector<std::string_view> fields;
    for (const auto column : DISPLAY_COLUMNS) {
        fields.push_back(*release.row.field(column));
    }
    const std::string utc = utc_text(release);
    const auto* first = revised_from(release);
    fields.insert(fields.end(), {release.row.time_zone, utc,
                                 first != nullptr ? std::string_view(first->text) : "",
                                 label_of(release.row.outcome)});
    write_csv_line(out, fields);
}

// The release's object as an element of the array json_text writes, indented one level: the
// object dumped as the only element of an array, without the array's first and last lines.
void write_json_release(std::ostream& out, const history::ArchivedRelease& release) {
    nlohmann::ordered_json object = event_object(release.row);
    // A fetch's rows are measured against the archive; its own releases are not.
    object.erase("Surprise");
    const auto* first = revised_from(release);
    object["Published"]["Revised from"] = first != nullptr ? first->published : "";
    object["UTC"] = utc_text(release);
    object["Revised from"] = first != nullptr ? first->text : "";
    auto array = nlohmann::ordered_json::array();
    array.push_back(std::move(object));
    const std::string text =
        array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // "[\n" ... "\n]"
    out.write(text.data() + 2, static_cast<std::streamsize>(text.size() - 4));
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

HistoryWriter::HistoryWriter(OutputFormat format, Put put)
    : format_(format)
    , put_(std::move(put)) {
    if (format_ == OutputFormat::csv) {
        buffer_ << "\xEF\xBB\xBF";
        std::vector<std::string_view> header(DISPLAY_COLUMNS.begin(), DISPLAY_COLUMNS.end());
        header.insert(header.end(), HISTORY_COLUMNS.begin(), HISTORY_COLUMNS.end());
        write_csv_line(buffer_, header);
    }
}

void HistoryWriter::write(const history::ArchivedRelease& release) {
    if (format_ == OutputFormat::csv) {
        write_csv_release(buffer_, release);
    } else {
        buffer_ << (written_ == 0 ? "[\n" : ",\n");
        write_json_release(buffer_, release);
    }
    ++written_;
    if (buffer_.tellp() >= PIECE_SIZE) {
        hand_over();
    }
}

void HistoryWriter::finish() {
    if (format_ == OutputFormat::json) {
        buffer_ << (written_ == 0 ? "[]\n" : "\n]\n");
    }
    hand_over();
}

void HistoryWriter::hand_over() {
    const std::string piece = std::move(buffer_).str();
    buffer_.str({});
    if (!piece.empty()) {
        put_(piece);
    }
}

} // namespace tidewell::cli
