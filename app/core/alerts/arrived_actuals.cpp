/*
 * Looks up each fresh row among the earlier ones by date, time, event and currency, so the order
 * of the rows does not matter. The map points into `earlier` instead of copying its values.
 */
#include "app/core/alerts/arrived_actuals.hpp"

#include <map>
#include <string>
#include <tuple>

namespace tidewell {
namespace {

using EventKey = std::tuple<std::string, std::string, std::string, std::string>;

EventKey key_of(const EventRow& row) {
    return {row.date, row.time, row.event, row.currency};
}

} // namespace

std::vector<bool> arrived_actuals(const std::vector<EventRow>& earlier,
                                  const std::vector<EventRow>& fresh) {
    std::map<EventKey, const std::string*> actual_before;
    for (const EventRow& row : earlier) {
        // Among earlier rows with the same key the first counts, as emplace keeps an existing
        // entry.
        actual_before.emplace(key_of(row), &row.actual);
    }
    std::vector<bool> arrived(fresh.size(), false);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i].actual.empty()) {
            continue;
        }
        const auto found = actual_before.find(key_of(fresh[i]));
        // A changed value is marked too, such as 150K becoming 155K.
        arrived[i] = found != actual_before.end() && *found->second != fresh[i].actual;
    }
    return arrived;
}

} // namespace tidewell
