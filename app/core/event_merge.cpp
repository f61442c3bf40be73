/*
 * Joins the rows of two sources into one ordered list, with a release that both report as a single
 * row. merge_sources first asks pair_rows which site and widget rows belong together, by currency,
 * time and name similarity. It then fuses each pair with merged_row, labels the rest with their
 * own source, and sorts everything by day and release. Pairs are indices into the input vectors,
 * so pairing has to finish before any row is moved out of them.
 */
#include "app/core/event_merge.hpp"

#include "app/core/event_names.hpp"
#include "app/core/indicator_identity.hpp"
#include "app/core/release_moment.hpp"
#include "app/core/shown_values.hpp"
#include "app/core/value_order.hpp"
#include "app/core/zone_conversion.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace tidewell {
namespace {

using namespace std::chrono;

// What a row is matched by besides its name.
struct MatchTiming {
    // At most one of the two members is set. With neither, the row gets no bucket and is never
    // paired.
    std::optional<sys_seconds> release;
    std::optional<sys_days> untimed_day; // no clock time, written for this date
};

MatchTiming match_timing(const EventRow& row) {
    const RowTiming timing = row_timing(row);
    if (timing.release) {
        return {timing.release, std::nullopt};
    }
    // A row with a clock time but no release moment gets no timing at all, so it cannot pair with
    // a row that has no clock time.
    if (!timing.clock_time && row._date) {
        return {std::nullopt, sys_days{*row._date}};
    }
    return {};
}

// Candidates are looked up by currency and, for timed rows, the minute of release; for rows
// without a clock time, the day.
using BucketKey = std::tuple<std::string_view, bool, long long>;

// The currency view points into the row, so the rows must stay unchanged while a key is in use.
// The bool keeps minute counts and day counts apart, as both are plain numbers since the epoch.
// minute_offset shifts timed keys only.
std::optional<BucketKey> bucket_key(const EventRow& row, const MatchTiming& timing,
                                    long long minute_offset = 0) {
    if (row.currency.empty()) {
        return std::nullopt;
    }
    if (timing.release) {
        const long long minute = floor<minutes>(*timing.release).time_since_epoch().count();
        return BucketKey{row.currency, true, minute + minute_offset};
    }
    if (timing.untimed_day) {
        return BucketKey{row.currency, false, timing.untimed_day->time_since_epoch().count()};
    }
    return std::nullopt;
}

// The seconds between two releases; 0 for rows without a clock time.
long long release_distance(const MatchTiming& a, const MatchTiming& b) {
    if (a.release && b.release) {
        return std::chrono::abs(*a.release - *b.release).count();
    }
    return 0;
}

// The limit is inclusive: 12:30:00 matches 12:31:00 but not 12:31:01, though both of those lie in
// the same neighbouring bucket. A timed row never matches an untimed one.
bool same_time(const MatchTiming& a, const MatchTiming& b) {
    if (a.release && b.release) {
        return std::chrono::abs(*a.release - *b.release) <= minutes{1};
    }
    return a.untimed_day && b.untimed_day && *a.untimed_day == *b.untimed_day;
}

struct Candidate {
    RowPair pair;
    long long distance; // seconds between the releases
};

// The widget's text of a value column when it differs from the site's: as numbers when both
// read as numbers, otherwise as trimmed texts. Empty when they agree or either has none.
std::string differing_widget_value(const EventRow& site, const EventRow& widget,
                                   std::string_view column) {
    const std::string_view site_text = base::text::trim_view(shown_value(site, column));
    const std::string_view widget_text = base::text::trim_view(shown_value(widget, column));
    if (site_text.empty() || widget_text.empty()) {
        return {};
    }
    const auto site_number = value_number(site_text);
    const auto widget_number = value_number(widget_text);
    const bool same =
        site_number && widget_number ? *site_number == *widget_number : site_text == widget_text;
    return same ? std::string() : std::string(widget_text);
}

void fill_if_empty(std::string& field, const std::string& other) {
    if (field.empty()) {
        field = other;
    }
}

// A value with its published text: taken whole from the widget when the site gives neither.
void fill_value_if_empty(std::string& value, std::string& published, const std::string& other,
                         const std::string& other_published) {
    // Both must be empty, so a value never ends up beside the other source's published text.
    if (value.empty() && published.empty()) {
        value = other;
        published = other_published;
    }
}

// The site row wins and the widget fills gaps. A site actual of 1.2 against a widget's 1.3 stays
// 1.2, with 1.3 in widget_actual; a site row without an actual takes the widget's, and
// widget_actual stays empty.
EventRow merged_row(EventRow site, const EventRow& widget) {
    site.widget_actual = differing_widget_value(site, widget, "Actual");
    site.widget_consensus = differing_widget_value(site, widget, "Consensus");
    fill_value_if_empty(site.actual, site.published_actual, widget.actual, widget.published_actual);
    fill_value_if_empty(site.consensus, site.published_consensus, widget.consensus,
                        widget.published_consensus);
    fill_value_if_empty(site.previous, site.published_previous, widget.previous,
                        widget.published_previous);
    fill_if_empty(site.country, widget.country);
    fill_if_empty(site.impact, widget.impact);
    fill_if_empty(site.outcome, widget.outcome);
    site.widget_identity = identity_in_source(widget);
    fill_if_empty(site.indicator_id, widget.indicator_id);
    site.sources = BOTH_SOURCES_NAME;
    return site;
}

// The one zone of the site rows that have a clock time; none when they have several or none.
std::optional<std::string> shared_zone(const std::vector<EventRow>& rows) {
    std::optional<std::string> zone;
    for (const EventRow& row : rows) {
        if (!row_clock_time(row)) {
            continue;
        }
        if (zone && *zone != row.time_zone) {
            return std::nullopt;
        }
        zone = row.time_zone;
    }
    if (zone && zone->empty()) {
        return std::nullopt;
    }
    return zone;
}

// Day by day (rows without a date last); in a day, rows without a clock time first, then by
// release moment.
using OrderKey = std::tuple<long long, bool, long long>;

OrderKey order_key(const EventRow& row) {
    const RowTiming timing = row_timing(row);
    // The largest day value puts undated rows last. A row with a clock time but no release moment
    // gets the smallest release value, so it follows the untimed rows of its day and precedes
    // those with a moment.
    const long long day = row._date ? sys_days{*row._date}.time_since_epoch().count()
                                    : std::numeric_limits<long long>::max();
    const long long release = timing.release ? timing.release->time_since_epoch().count()
                                             : std::numeric_limits<long long>::min();
    return {day, timing.clock_time.has_value(), release};
}

} // namespace

std::vector<RowPair> pair_rows(const std::vector<EventRow>& site_rows,
                               const std::vector<EventRow>& widget_rows) {
    std::vector<MatchTiming> widget_timings;
    // Names are split into words on first need and kept, as one widget row can be compared with
    // several site rows.
    std::vector<std::optional<std::vector<NameWord>>> widget_words(widget_rows.size());
    std::map<BucketKey, std::vector<std::size_t>> buckets;
    widget_timings.reserve(widget_rows.size());
    for (std::size_t w = 0; w < widget_rows.size(); ++w) {
        widget_timings.push_back(match_timing(widget_rows[w]));
        if (const auto key = bucket_key(widget_rows[w], widget_timings[w])) {
            buckets[*key].push_back(w);
        }
    }

    std::vector<Candidate> candidates;
    for (std::size_t s = 0; s < site_rows.size(); ++s) {
        const EventRow& site = site_rows[s];
        const MatchTiming timing = match_timing(site);
        std::optional<std::vector<NameWord>> site_words;
        // A release within a minute lies in the same minute or in one of its neighbours.
        const long long offsets = timing.release ? 1 : 0;
        // A site release at 12:30:00 and a widget release at 12:29:30 fall in different buckets
        // although 30 seconds apart; offset -1 finds the match. same_time then rejects neighbours
        // more than a minute away. Untimed rows make a single pass with offset 0.
        for (long long offset = -offsets; offset <= offsets; ++offset) {
            const auto key = bucket_key(site, timing, offset);
            const auto bucket = key ? buckets.find(*key) : buckets.end();
            if (bucket == buckets.end()) {
                continue;
            }
            for (const std::size_t w : bucket->second) {
                if (!same_time(timing, widget_timings[w])) {
                    continue;
                }
                if (!site_words) {
                    site_words = name_words(site.event);
                }
                if (!widget_words[w]) {
                    widget_words[w] = name_words(widget_rows[w].event);
                }
                const double similarity = name_similarity(*site_words, *widget_words[w]);
                if (similarity >= SAME_EVENT_SIMILARITY) {
                    candidates.push_back(
                        {{s, w, similarity}, release_distance(timing, widget_timings[w])});
                }
            }
        }
    }

    // The negated similarity puts the best match first, then the closest release. The indices
    // settle the remaining ties, so the order is fixed even though std::sort is not stable.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tuple(-a.pair.similarity, a.distance, a.pair.site, a.pair.widget) <
               std::tuple(-b.pair.similarity, b.distance, b.pair.site, b.pair.widget);
    });
    std::vector<bool> site_taken(site_rows.size());
    std::vector<bool> widget_taken(widget_rows.size());
    std::vector<RowPair> pairs;
    // Takes the best candidate first and each row at most once. If site 0 scores 0.95 with widget
    // 0 and 0.90 with widget 1, and site 1 scores 0.93 with widget 0, then 0 and 0 are paired and
    // both other candidates are skipped. Site 1 stays alone: a strong match counts for more than
    // the number of pairs.
    for (const Candidate& candidate : candidates) {
        const RowPair& pair = candidate.pair;
        if (site_taken[pair.site] || widget_taken[pair.widget]) {
            continue;
        }
        site_taken[pair.site] = true;
        widget_taken[pair.widget] = true;
        pairs.push_back(pair);
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const RowPair& a, const RowPair& b) { return a.site < b.site; });
    return pairs;
}

std::vector<EventRow> merge_sources(std::vector<EventRow> site_rows,
                                    std::vector<EventRow> widget_rows) {
    const std::vector<RowPair> pairs = pair_rows(site_rows, widget_rows);
    std::vector<std::optional<std::size_t>> partner(site_rows.size());
    std::vector<bool> widget_merged(widget_rows.size());
    for (const RowPair& pair : pairs) {
        partner[pair.site] = pair.widget;
        widget_merged[pair.widget] = true;
    }
    // Read before the loop below moves the site rows out.
    const std::optional<std::string> site_zone = shared_zone(site_rows);

    std::vector<EventRow> merged;
    // Each pair turns two rows into one: 5 site and 4 widget rows with 3 pairs give 6.
    merged.reserve(site_rows.size() + widget_rows.size() - pairs.size());
    for (std::size_t s = 0; s < site_rows.size(); ++s) {
        if (partner[s]) {
            merged.push_back(merged_row(std::move(site_rows[s]), widget_rows[*partner[s]]));
        } else {
            merged.push_back(std::move(site_rows[s]));
            merged.back().sources = SITE_SOURCE_NAME;
        }
    }
    std::vector<EventRow> widget_only;
    for (std::size_t w = 0; w < widget_rows.size(); ++w) {
        if (!widget_merged[w]) {
            widget_only.push_back(std::move(widget_rows[w]));
            widget_only.back().sources = WIDGET_SOURCE_NAME;
        }
    }
    // Only unpaired widget rows are converted, since a merged row keeps the site's time. This
    // comes before the order keys, which must be built from the final rows. Without a shared zone
    // the widget rows keep their own.
    if (site_zone) {
        widget_only = rows_in_zone(widget_only, *site_zone);
    }
    std::move(widget_only.begin(), widget_only.end(), std::back_inserter(merged));

    // Keys are sorted with indices in place of the rows, so each key is computed once and each row
    // is moved once at the end. The comparison leaves the index out; the stable sort keeps equal
    // keys in merged order, site rows before widget-only ones.
    std::vector<std::pair<OrderKey, std::size_t>> order;
    order.reserve(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        order.emplace_back(order_key(merged[i]), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EventRow> ordered;
    ordered.reserve(merged.size());
    for (const auto& [key, index] : order) {
        ordered.push_back(std::move(merged[index]));
    }
    return ordered;
}

} // namespace tidewell
