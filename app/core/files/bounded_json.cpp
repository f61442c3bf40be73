/*
 * Hooks a depth check into the callback of nlohmann's parser, which ends the parse at the bracket
 * that opens one level too many.
 */
#include "app/core/files/bounded_json.hpp"

#include <string>

namespace tidewell {

JsonTooDeep::JsonTooDeep(int max_depth)
    : std::runtime_error("JSON nested deeper than " + std::to_string(max_depth) + " levels")
    , max_depth_(max_depth) {}

nlohmann::json parse_bounded_json(std::string_view text, int max_depth) {
    const auto bounded_depth = [max_depth](int depth, nlohmann::json::parse_event_t event,
                                           nlohmann::json&) {
        // The outermost bracket reports depth 0: with max_depth 2, "[[" passes at 0 and 1, and a
        // third "[" throws.
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= max_depth) {
            throw JsonTooDeep(max_depth);
        }
        return true;
    };
    return nlohmann::json::parse(text, bounded_depth);
}

} // namespace tidewell
