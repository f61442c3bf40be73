/*
 * Writes event rows as CSV, to a stream or to a string. Each field of either export passes through
 * write_field, which settles quoting, while the line writers add the commas and line ends. The
 * plain export asks a callback for each display column; the detailed one collects header and rows
 * in a vector of views and uses the public line writer.
 */
#include "app/core/rows/csv_export.hpp"

#include "app/core/rows/calendar_date.hpp"
#include "base/csv_cell.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace tidewell {
namespace {

// The two overloads let the write_field template serve streams and strings alike.
void put(std::ostream& out, std::string_view text) {
    out << text;
}

void put(std::string& out, std::string_view text) {
    out += text;
}

// The field as a CSV cell, to a stream or appended to a string: neutralized, and quoted when it
// holds a comma, a quote, CR or LF.
template <typename Out>
void write_field(Out& out, std::string_view text) {
    // Neutralizing comes first because its result is what has to be checked for quotes and commas.
    // `cell` owns the text that `value` looks into.
    const std::string cell = base::csv_cell::neutralized(text);
    const std::string_view value = cell;
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        put(out, value);
        return;
    }
    put(out, "\"");
    // For a"b the first round writes a" and one more quote, the second writes b; with the outer
    // quotes the cell is "a""b".
    for (std::size_t from = 0; from < value.size();) {
        // Each quote written twice: the text up to and with it, then the quote again.
        const std::size_t quote = value.find('"', from);
        if (quote == std::string_view::npos) {
            put(out, value.substr(from));
            break;
        }
        put(out, value.substr(from, quote + 1 - from));
        put(out, "\"");
        from = quote + 1;
    }
    put(out, "\"");
}

// Header and rows share this loop, so their columns cannot get out of step: `value_of` returns the
// column's own name for the one and the row's value for the other.
template <typename ValueOf>
void write_line(std::ostream& out, ValueOf value_of) {
    bool first = true;
    for (const auto column : DISPLAY_COLUMNS) {
        if (!first) {
            out << ',';
        }
        first = false;
        write_field(out, value_of(column));
    }
    out << "\r\n";
}

// The detail columns of a row, in DETAIL_COLUMNS order.
std::array<std::string_view, DETAIL_COLUMNS.size()> details_of(const EventRow& row) {
    // The order must match DETAIL_COLUMNS, as the header is written from that list and the values
    // from this one. The zone is a view into the row, which has to outlive it.
    return {label_of(row.impact), label_of(row.sources), row.time_zone};
}

} // namespace

void write_csv_line(std::ostream& out, const std::vector<std::string_view>& fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out << ',';
        }
        first = false;
        write_field(out, field);
    }
    out << "\r\n";
}

void append_csv_line(std::string& out, std::span<const std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += ',';
        }
        first = false;
        write_field(out, field);
    }
    out += "\r\n";
}

void write_events_csv(std::ostream& out, const std::vector<EventRow>& rows) {
    // The byte-order mark, by which spreadsheet programs recognize UTF-8; it has to precede
    // everything else.
    out << "\xEF\xBB\xBF";
    write_line(out, [](std::string_view column) { return column; });
    for (const auto& row : rows) {
        write_line(out, [&row](std::string_view column) -> std::string_view {
            // The result is dereferenced unchecked, so EventRow::field must know each name in
            // DISPLAY_COLUMNS.
            return *row.field(column);
        });
    }
}

std::string events_csv(const std::vector<EventRow>& rows) {
    std::ostringstream out;
    write_events_csv(out, rows);
    return std::move(out).str();
}

std::string events_csv_with_details(const std::vector<EventRow>& rows) {
    std::ostringstream out;
    out << "\xEF\xBB\xBF";
    // The one vector holds the header and then each row in turn; its views point into the rows,
    // which stay unchanged meanwhile.
    std::vector<std::string_view> fields(DISPLAY_COLUMNS.begin(), DISPLAY_COLUMNS.end());
    fields.insert(fields.end(), DETAIL_COLUMNS.begin(), DETAIL_COLUMNS.end());
    write_csv_line(out, fields);
    for (const auto& row : rows) {
        fields.clear();
        for (const auto column : DISPLAY_COLUMNS) {
            fields.emplace_back(*row.field(column));
        }
        for (const auto detail : details_of(row)) {
            fields.push_back(detail);
        }
        write_csv_line(out, fields);
    }
    return std::move(out).str();
}

std::string export_file_name(std::string_view source, std::chrono::year_month_day day) {
    // Trimmed before the replacement, so outer spaces do not become hyphens: " FX Street " gives
    // "fx-street".
    std::string name = base::text::ascii_lower(base::text::trim_view(source));
    std::ranges::replace(name, ' ', '-');
    return "tidewell-" + name + "-" + iso_text(day) + ".csv";
}

} // namespace tidewell
