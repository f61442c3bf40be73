/*
 * Joins the rows of two calendars into one list, ordered by release. merge_sources takes index
 * pairs from pair_rows, folds each pair into the site's row with merged_row, and appends what is
 * left of the widget's rows, rewritten in the site's zone when shared_zone finds one. The rows are
 * moved along the way, so the pairs and the zone are read while both inputs are still whole. The
 * result is then sorted through separate keys from order_key.
 */
#include "app/core/fetch/event_merge.hpp"

#include "app/core/rows/indicator_identity.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/core/rows/shown_values.hpp"
#include "app/core/rows/value_order.hpp"
#include "app/core/zones/zone_conversion.hpp"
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

// The widget's text of a value column when it differs from the site's: as numbers when both
// read as numbers, otherwise as trimmed texts. Empty when they agree or either has none.
std::string differing_widget_value(const EventRow& site, const EventRow& widget,
                                   std::string_view column) {
    // Trimmed first, so texts that differ only in outer blanks agree and a blank text counts as
    // none.
    const std::string_view site_text = base::text::trim_view(shown_value(site, column));
    const std::string_view widget_text = base::text::trim_view(shown_value(widget, column));
    if (site_text.empty() || widget_text.empty()) {
        return {};
    }
    const auto site_number = value_number(site_text);
    const auto widget_number = value_number(widget_text);
    // When only one side reads as a number, the texts decide, so the two then differ unless
    // written alike.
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
    // Both must be empty: a site row with either text keeps its own pair, so a value never stands
    // beside the other calendar's published text.
    if (value.empty() && published.empty()) {
        value = other;
        published = other_published;
    }
}

// Works on its own copy of the site row and only reads the widget row, which must not have been
// moved out yet.
EventRow merged_row(EventRow site, const EventRow& widget) {
    site.widget_actual = differing_widget_value(site, widget, "Actual");
    site.widget_consensus = differing_widget_value(site, widget, "Consensus");
    fill_value_if_empty(site.actual, site.published_actual, widget.actual, widget.published_actual);
    fill_value_if_empty(site.consensus, site.published_consensus, widget.consensus,
                        widget.published_consensus);
    fill_value_if_empty(site.previous, site.published_previous, widget.previous,
                        widget.published_previous);
    fill_if_empty(site.country, widget.country);
    // Impact::none counts as a gap to fill; any other mark of the site wins over the widget's. The
    // outcome below follows the same rule.
    if (site.impact == Impact::none) {
        site.impact = widget.impact;
    }
    if (site.outcome == Outcome::none) {
        site.outcome = widget.outcome;
    }
    site.widget_identity = identity_in_source(widget);
    fill_if_empty(site.indicator_id, widget.indicator_id);
    site.sources = RowSources::both;
    site.widget_event = widget.event;
    return site;
}

// The one zone of the site rows that have a clock time; none when they have several or none.
std::optional<std::string> shared_zone(const std::vector<EventRow>& rows) {
    std::optional<std::string> zone;
    for (const EventRow& row : rows) {
        // A row without a clock time has no say, so its differing zone does not spoil an otherwise
        // shared one.
        if (!row_clock_time(row)) {
            continue;
        }
        if (zone && *zone != row.time_zone) {
            return std::nullopt;
        }
        zone = row.time_zone;
    }
    // Rows can agree on an empty zone name, which gives nothing to convert to. An empty name
    // beside a real one already counts as two zones above.
    if (zone && zone->empty()) {
        return std::nullopt;
    }
    return zone;
}

// Day by day (rows without a date last); in a day, rows without a clock time first, then by
// release moment.
using OrderKey = std::tuple<long long, bool, long long>;

// Tuples compare from left to right: (20000, false, x) comes before (20000, true, y) whatever x
// and y are. The largest day puts undated rows behind dated ones, and the smallest release puts a
// timed row with no known release ahead of that day's other timed rows.
OrderKey order_key(const EventRow& row) {
    const RowTiming timing = row_timing(row);
    const long long day = row._date ? sys_days{*row._date}.time_since_epoch().count()
                                    : std::numeric_limits<long long>::max();
    const long long release = timing.release ? timing.release->time_since_epoch().count()
                                             : std::numeric_limits<long long>::min();
    return {day, timing.clock_time.has_value(), release};
}

} // namespace

std::vector<EventRow> merge_sources(std::vector<EventRow> site_rows,
                                    std::vector<EventRow> widget_rows) {
    const std::vector<RowPair> pairs = pair_rows(site_rows, widget_rows);
    // Indexed like site_rows; an entry without a value is a site row that found no partner.
    std::vector<std::optional<std::size_t>> partner(site_rows.size());
    std::vector<bool> widget_merged(widget_rows.size());
    for (const RowPair& pair : pairs) {
        partner[pair.site] = pair.widget;
        widget_merged[pair.widget] = true;
    }
    const std::optional<std::string> site_zone = shared_zone(site_rows);

    std::vector<EventRow> merged;
    // A pair turns two rows into one: 5 site rows, 4 widget rows and 3 pairs give 6.
    merged.reserve(site_rows.size() + widget_rows.size() - pairs.size());
    for (std::size_t s = 0; s < site_rows.size(); ++s) {
        if (partner[s]) {
            merged.push_back(merged_row(std::move(site_rows[s]), widget_rows[*partner[s]]));
        } else {
            merged.push_back(std::move(site_rows[s]));
            merged.back().sources = RowSources::site;
        }
    }
    std::vector<EventRow> widget_only;
    for (std::size_t w = 0; w < widget_rows.size(); ++w) {
        if (!widget_merged[w]) {
            widget_only.push_back(std::move(widget_rows[w]));
            widget_only.back().sources = RowSources::widget;
        }
    }
    // Done before the keys are made, since a key's day is the date the row itself carries.
    if (site_zone) {
        widget_only = rows_in_zone(widget_only, *site_zone);
    }
    std::move(widget_only.begin(), widget_only.end(), std::back_inserter(merged));

    // The keys are worked out once per row, and the sort moves small key and index pairs instead
    // of whole rows.
    std::vector<std::pair<OrderKey, std::size_t>> order;
    order.reserve(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        order.emplace_back(order_key(merged[i]), i);
    }
    // Only the keys are compared. A stable sort leaves ties in index order, which is site rows
    // before widget rows because of how merged was filled.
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
