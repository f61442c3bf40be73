/*
 * Turns the set of shown alerts into JSON text and back, and keeps it in a file. A write prunes a
 * copy of the ledger, encodes it and replaces the file; a read takes a bounded amount of text and
 * hands it to the decoder. Decoding is all or nothing: one bad entry gives an empty ledger, not a
 * partial one.
 */
#include "app/core/alerts/alert_ledger.hpp"

#include "app/core/files/app_data_folder.hpp"
#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"
#include "app/core/files/bounded_json.hpp"
#include "base/clock.hpp"

#include <nlohmann/json.hpp>

namespace tidewell {
namespace {

using nlohmann::json;

constexpr std::string_view FORMAT_NAME = "tidewell shown alerts";
constexpr int LEDGER_VERSION = 1;
// Document, list, entry.
constexpr int MAX_LEDGER_DEPTH = 8;
// A few days of alerts take a few kilobytes; a far larger file is not one this program wrote.
constexpr std::size_t LEDGER_SIZE_LIMIT = 4 * 1024 * 1024;

// These words are stored in the file and decode_alert_ledger compares against them, so changing
// one makes ledgers already written read as empty.
std::string_view kind_name(AlertKind kind) {
    return kind == AlertKind::before ? "before" : "after";
}

} // namespace

void AlertLedger::forget_before(std::chrono::sys_seconds now) {
    // The comparison is strict: at noon on the 10th a release at noon on the 6th stays, and one a
    // second older goes.
    std::erase_if(shown_,
                  [&](const ShownAlert& alert) { return alert.release < now - ALERT_MEMORY; });
}

std::string encode_alert_ledger(const AlertLedger& ledger) {
    json shown = json::array();
    for (const ShownAlert& alert : ledger.shown()) {
        shown.push_back({{"indicator", alert.indicator},
                         {"release", alert.release.time_since_epoch().count()},
                         {"kind", kind_name(alert.kind)}});
    }
    const json document = {{"format", FORMAT_NAME}, {"version", LEDGER_VERSION}, {"shown", shown}};
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw and nothing would be written.
    return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

AlertLedger decode_alert_ledger(std::string_view text) {
    try {
        const json document = parse_bounded_json(text, MAX_LEDGER_DEPTH);
        // The order matters: `document` is const, and operator[] on a const object must not be
        // given a missing key, so contains comes before it. A format or version of the wrong type
        // throws and ends in the catch below.
        if (!document.is_object() || document.value("format", "") != FORMAT_NAME ||
            document.value("version", 0) != LEDGER_VERSION || !document.contains("shown") ||
            !document["shown"].is_array()) {
            return {};
        }
        AlertLedger ledger;
        for (const json& entry : document["shown"]) {
            const std::string kind = entry.at("kind").get<std::string>();
            if (kind != kind_name(AlertKind::before) && kind != kind_name(AlertKind::after)) {
                return {};
            }
            const json& release = entry.at("release");
            // get would cut a fraction off without an error, reading 1.9 as 1, so only whole
            // numbers pass.
            if (!release.is_number_integer()) {
                return {};
            }
            ledger.add(
                {entry.at("indicator").get<std::string>(),
                 std::chrono::sys_seconds{std::chrono::seconds{release.get<std::int64_t>()}},
                 kind == kind_name(AlertKind::before) ? AlertKind::before : AlertKind::after});
        }
        return ledger;
    } catch (const std::exception&) {
        // Not JSON, nested too deep, or an entry without its fields or with others' kinds.
        return {};
    }
}

std::filesystem::path default_alert_ledger_file() {
    return app_data_folder() / ALERT_LEDGER_FILE_NAME;
}

AlertLedger read_alert_ledger(const std::filesystem::path& file) {
    try {
        if (const auto text = read_bounded_file(file, LEDGER_SIZE_LIMIT)) {
            return decode_alert_ledger(*text);
        }
    } catch (const BoundedReadError&) {
        // Unreadable: as good as none; the next write replaces it.
    }
    return {};
}

void write_alert_ledger(const std::filesystem::path& file, const AlertLedger& ledger) {
    // Pruning works on a copy, so the caller's ledger still holds the old alerts afterwards.
    AlertLedger kept = ledger;
    kept.forget_before(base::clock::utc_now());
    replace_file(
        file, encode_alert_ledger(kept),
        {.creation_mode = 0666, .final_mode = std::nullopt, .create_missing_folders = true});
}

} // namespace tidewell
