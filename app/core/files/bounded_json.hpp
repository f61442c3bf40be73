#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace tidewell {

// The JSON nests arrays and objects deeper than the reader allows.
class JsonTooDeep : public std::runtime_error {
public:
    explicit JsonTooDeep(int max_depth);
    int max_depth() const { return max_depth_; }

private:
    int max_depth_;
};

// Parses `text`, failing with JsonTooDeep as soon as an array or object opens more than
// `max_depth` levels deep: a file of nothing but "[" then costs no more than its first levels,
// and no value read can be deep enough to exhaust the stack of the recursive parts of the JSON
// library (dumping, comparing). Other faults raise nlohmann::json::exception as usual.
nlohmann::json parse_bounded_json(std::string_view text, int max_depth);

} // namespace tidewell
