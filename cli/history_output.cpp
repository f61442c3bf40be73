/*
 * Streams an indicator's archived releases as CSV or JSON text without building a document in
 * memory. HistoryWriter appends each release to one buffer through write_csv_release or
 * write_json_release and passes the buffer to its callback whenever it reaches PIECE_SIZE. The
 * JSON is assembled by hand, so its indents and separators have to stay in step with what
 * json_text produces. Callers write the releases in order, then call finish once to close the
 * array and flush the remainder.
 */
#include "cli/history_output.hpp"

#include "app/core/rows/csv_export.hpp"
#include "cli/events_json.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tidewell::cli {
namespace {

// What is gathered before it is handed over.
constexpr std::size_t PIECE_SIZE = 1024 * 1024;

// The pointer refers into `release` and is valid only as long as that object; null means the
// previous value was not revised.
const history::ArchivedValue* revised_from(const history::ArchivedRelease& release) {
    return release.previous_revised() ? &release.first_previous : nullptr;
}

void write_csv_release(std::string& out, const history::ArchivedRelease& release) {
    // Kept in a named string because `fields` holds only views, which must stay valid until the
    // line is appended.
    const std::string utc = utc_text(release);
    const auto* first = revised_from(release);
    const EventRow& row = release.row;
    // The order has to match the header the constructor writes: DISPLAY_COLUMNS first, then
    // HISTORY_COLUMNS.
    const std::array<std::string_view, DISPLAY_COLUMNS.size() + HISTORY_COLUMNS.size()> fields = {
        row.date,
        row.time,
        row.event,
        row.country,
        row.currency,
        row.consensus,
        row.previous,
        row.actual,
        row.time_zone,
        utc,
        first != nullptr ? std::string_view(first->text) : "",
        label_of(row.outcome)};
    append_csv_line(out, fields);
}

// A JSON string as nlohmann's dump writes it (UTF-8 kept, bytes that are not UTF-8 replaced):
// printable ASCII without quote or backslash as it is, anything else through the library.
void write_json_string(std::string& out, std::string_view text) {
    // Bytes of 0x80 and above fail this test whether char is signed (negative, below 0x20) or
    // unsigned (above 0x7f), so such text goes to the library.
    const bool plain = std::ranges::all_of(
        text, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::ordered_json(std::string(text))
               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The key is copied without escaping, so it must hold no quote, backslash or control character.
// `last` drops the comma, which JSON does not allow before a closing brace.
void write_json_member(std::string& out, std::string_view indent, std::string_view key,
                       std::string_view value, bool last = false) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    write_json_string(out, value);
    out += last ? "\n" : ",\n";
}

// The release's object as an element of the array json_text writes (two blanks of indent): the
// fetched events' object without its "Surprise" (a fetch's rows are measured against the
// archive; its own releases are not), with "Revised from" in "Published" and "UTC" and
// "Revised from" after "Time zone".
void write_json_release(std::string& out, const history::ArchivedRelease& release) {
    const EventRow& row = release.row;
    const auto* first = revised_from(release);
    constexpr std::string_view member = "    ";
    out += "  {\n";
    for (const auto column : DISPLAY_COLUMNS) {
        write_json_member(out, member, column, *row.field(column));
    }
    write_json_member(out, member, "Impact", label_of(row.impact));
    write_json_member(out, member, "Outcome", label_of(row.outcome));
    out += "    \"Published\": {\n";
    constexpr std::string_view published = "      ";
    write_json_member(out, published, "Consensus", row.published_consensus);
    write_json_member(out, published, "Previous", row.published_previous);
    write_json_member(out, published, "Actual", row.published_actual);
    write_json_member(out, published, "Revised from",
                      first != nullptr ? std::string_view(first->published) : "", true);
    out += "    },\n";
    write_json_member(out, member, "Time zone", row.time_zone);
    write_json_member(out, member, "UTC", utc_text(release));
    write_json_member(out, member, "Revised from",
                      first != nullptr ? std::string_view(first->text) : "", true);
    out += "  }";
}

} // namespace

std::string utc_text(const history::ArchivedRelease& release) {
    if (!release.utc) {
        return {};
    }
    // floor rounds towards the past, so the time of day is never negative: one second before 1970
    // gives 1969-12-31 and 23:59:59, not 1970-01-01 and minus one second.
    const auto day = std::chrono::floor<std::chrono::days>(*release.utc);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{*release.utc - day};
    const int year = static_cast<int>(date.year());
    // The fixed template below has room for exactly four year digits and no sign, so other years
    // are formatted by snprintf.
    if (year < 0 || year > 9999) {
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", year,
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()));
        return text;
    }
    // A million of these in a long history: digits placed by hand rather than formatted.
    std::string text = "0000-00-00T00:00:00Z";
    // Fills digits from right to left, ending just before `end`, and leaves the template's zeros
    // in front: put(7, 9) sets only text[6], so the month reads "09". The value must fit its
    // field, or it would overwrite the separator before it.
    const auto put = [&text](std::size_t end, unsigned value) {
        for (std::size_t at = end; value != 0; value /= 10) {
            text[--at] = static_cast<char>('0' + value % 10);
        }
    };
    put(4, static_cast<unsigned>(year));
    put(7, static_cast<unsigned>(date.month()));
    put(10, static_cast<unsigned>(date.day()));
    put(13, static_cast<unsigned>(time.hours().count()));
    put(16, static_cast<unsigned>(time.minutes().count()));
    put(19, static_cast<unsigned>(time.seconds().count()));
    return text;
}

HistoryWriter::HistoryWriter(OutputFormat format, Put put)
    : format_(format)
    , put_(std::move(put)) {
    // The buffer passes PIECE_SIZE by at most part of one release before it is handed over, so the
    // extra 64 KiB normally spares a reallocation.
    buffer_.reserve(PIECE_SIZE + 64 * 1024);
    if (format_ == OutputFormat::csv) {
        buffer_ += "\xEF\xBB\xBF";
        std::vector<std::string_view> header(DISPLAY_COLUMNS.begin(), DISPLAY_COLUMNS.end());
        header.insert(header.end(), HISTORY_COLUMNS.begin(), HISTORY_COLUMNS.end());
        append_csv_line(buffer_, header);
    }
}

void HistoryWriter::write(const history::ArchivedRelease& release) {
    if (format_ == OutputFormat::csv) {
        write_csv_release(buffer_, release);
    } else {
        // The separator goes before each release, since the writer cannot know which is the last;
        // `written_` must therefore be raised only afterwards.
        buffer_ += written_ == 0 ? "[\n" : ",\n";
        write_json_release(buffer_, release);
    }
    ++written_;
    if (buffer_.size() >= PIECE_SIZE) {
        hand_over();
    }
}

void HistoryWriter::finish() {
    if (format_ == OutputFormat::json) {
        // An empty history gives "[]", as dump writes an empty array. Otherwise the last object
        // still lacks its line end, so that comes before the bracket.
        buffer_ += written_ == 0 ? "[]\n" : "\n]\n";
    }
    hand_over();
}

void HistoryWriter::hand_over() {
    if (!buffer_.empty()) {
        // The callback receives a view of the buffer, which is cleared next, so it must use or
        // copy the piece before returning.
        put_(buffer_);
    }
    buffer_.clear();
}

} // namespace tidewell::cli
