/*
 * Makes and matches the text keys of watched indicators. watch_key writes a key from a row, while
 * is_watched and toggle_watch use names(), which splits a stored key and compares its parts, so a
 * handwritten key need not equal the written form. All three take the source from row_source_label
 * first, so a merged row and a row of the site's own fetch are watched under the same source.
 */
#include "app/core/rows/watch_key.hpp"

#include "app/core/rows/fetch_choices.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace tidewell {
namespace {

struct KeyParts {
    std::string source;
    std::string middle; // "id" or the currency
    std::string last;   // the id or the event name
};

// Only the first two bars split the key, so an event name may contain one: "Forex Factory|USD|A|B"
// ends in "A|B". A key with fewer than two bars has no parts and matches no row.
std::optional<KeyParts> parts_of(std::string_view key) {
    const auto first = key.find('|');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto second = key.find('|', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    // source_label also maps the aliases, so a key that begins with "orrery" compares as "Forex
    // Factory".
    return KeyParts{source_label(key.substr(0, first)),
                    base::text::trim(key.substr(first + 1, second - first - 1)),
                    base::text::trim(key.substr(second + 1))};
}

bool same_letters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return base::text::ascii_lower(x) == base::text::ascii_lower(y);
    });
}

// Whether `key` names the indicator of `row` in `source`.
bool names(std::string_view key, const std::string& source, const EventRow& row) {
    const std::optional<KeyParts> parts = parts_of(key);
    if (!parts || !same_letters(parts->source, source)) {
        return false;
    }
    // The middle part must be exactly "id". Such a key does not fall back to the name when the row
    // has no id, whereas a currency and name key can match a row that has one.
    if (parts->middle == "id") {
        return !row.indicator_id.empty() && parts->last == base::text::trim(row.indicator_id);
    }
    return same_letters(parts->middle, base::text::trim(row.currency)) &&
           parts->last == base::text::trim(row.event);
}

} // namespace

bool watch_key_fits(std::string_view key) {
    if (base::text::trim_view(key).empty()) {
        return false;
    }
    // UTF-8: every byte but a continuation byte starts a character.
    const auto characters = std::ranges::count_if(
        key, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
    return static_cast<std::size_t>(characters) <= WATCH_KEY_LIMIT;
}

std::string row_source_label(std::string_view source, const EventRow& row) {
    // A merged row counts as the calendar site's, whose name leads.
    if (row.sources == RowSources::widget) {
        return std::string(label_of(Source::calendar_widget));
    }
    // Both `site` and `both` end here; for `single` the caller's source decides.
    if (row.sources != RowSources::single) {
        return std::string(label_of(Source::calendar_site));
    }
    return source_label(source);
}

std::string watch_key(std::string_view source, const EventRow& row) {
    const std::string label = row_source_label(source, row);
    // An id of nothing but white space counts as missing, so currency and event name form the key.
    if (!base::text::trim(row.indicator_id).empty()) {
        return label + "|id|" + base::text::trim(row.indicator_id);
    }
    return label + '|' + base::text::trim(row.currency) + '|' + base::text::trim(row.event);
}

bool is_watched(const std::vector<std::string>& watched, std::string_view source,
                const EventRow& row) {
    if (watched.empty()) {
        return false;
    }
    const std::string label = row_source_label(source, row);
    return std::ranges::any_of(watched,
                               [&](const std::string& key) { return names(key, label, row); });
}

std::vector<std::string> toggle_watch(std::vector<std::string> watched, std::string_view source,
                                      const EventRow& row) {
    const std::string label = row_source_label(source, row);
    // Erasing goes by match, not by equal text, so an id key and a name key of one indicator go in
    // the same toggle. A new key is added only when none matched.
    const auto removed =
        std::erase_if(watched, [&](const std::string& key) { return names(key, label, row); });
    if (removed == 0) {
        watched.push_back(watch_key(source, row));
    }
    return watched;
}

} // namespace tidewell
