/*
 * Turns event rows into the JSON text the CLI prints: events_json builds one array of event_object
 * results, and json_text lays it out. Member order in the output is simply insertion order, which
 * ordered_json keeps.
 */
#include "cli/events_json.hpp"

#include <cmath>

namespace tidewell::cli {

nlohmann::ordered_json event_object(const EventRow& row, bool with_sources) {
    nlohmann::ordered_json object;
    for (const auto column : DISPLAY_COLUMNS) {
        object[std::string(column)] = *row.field(column);
    }
    object["Impact"] = std::string(label_of(row.impact));
    object["Outcome"] = std::string(label_of(row.outcome));
    // Each inner pair starts with a string, so nlohmann reads the braces as an object, not as an
    // array of arrays.
    object["Published"] = {{"Consensus", row.published_consensus},
                           {"Previous", row.published_previous},
                           {"Actual", row.published_actual}};
    object["Time zone"] = row.time_zone;
    if (row.surprise) {
        // Two decimals: the figure is an estimate, and the digits beyond are rounding noise.
        object["Surprise"] = std::round(*row.surprise * 100) / 100;
    } else {
        object["Surprise"] = nullptr;
    }
    if (with_sources) {
        object["Sources"] = std::string(label_of(row.sources));
    }
    return object;
}

std::string json_text(const nlohmann::ordered_json& array) {
    // With the default strict handler, dump would throw on text that is not UTF-8.
    return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string events_json(const std::vector<EventRow>& rows, bool with_sources) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& row : rows) {
        array.push_back(event_object(row, with_sources));
    }
    return json_text(array);
}

} // namespace tidewell::cli
