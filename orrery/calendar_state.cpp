#include "orrery/calendar_state.hpp"

#include <nlohmann/json.hpp>

namespace orrery::calendar_state {
namespace {

using nlohmann::json;

// Builds the document of one JSON value and refuses to nest deeper than the limit, stopping
// the parser at the first refusal or error.
class BoundedBuilder : public nlohmann::json_sax<json> {
public:
    explicit BoundedBuilder(std::size_t max_depth)
        : max_depth_(max_depth) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& name) override {
        slot_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    json take() { return std::move(root_); }

private:
    // Where the next value goes: the root, the end of the open array, or the slot of the
    // object key just read.
    json* place(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    template <typename Value>
    bool add(Value&& value) {
        place(json(std::forward<Value>(value)));
        return true;
    }

    bool open(json container) {
        if (open_.size() >= max_depth_) {
            return false;
        }
        // The parent does not grow while the child is open, so the pointer stays valid.
        open_.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::size_t max_depth_;
    json root_;
    std::vector<json*> open_;
    json* slot_ = nullptr;
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_space(text[pos])) {
        ++pos;
    }
    return pos;
}

// Past `word` at pos, or npos.
std::size_t expect(std::string_view text, std::size_t pos, std::string_view word) {
    return text.substr(pos).starts_with(word) ? pos + word.size() : std::string_view::npos;
}

// Where the days value of the assignment whose name starts at `pos` begins:
// `calendarComponentStates[<digits>] = {days: ` (the key bare or quoted), or npos.
std::size_t days_value_start(std::string_view script, std::size_t pos) {
    pos = expect(script, pos, "calendarComponentStates[");
    if (pos == std::string_view::npos) {
        return pos;
    }
    const std::size_t digits = pos;
    while (pos < script.size() && script[pos] >= '0' && script[pos] <= '9') {
        ++pos;
    }
    if (pos == digits) {
        return std::string_view::npos;
    }
    for (const std::string_view part : {"]", "=", "{"}) {
        pos = expect(script, skip_space(script, pos), part);
        if (pos == std::string_view::npos) {
            return pos;
        }
    }
    pos = skip_space(script, pos);
    for (const std::string_view key : {"days", "\"days\"", "'days'"}) {
        if (const std::size_t after = expect(script, pos, key); after != std::string_view::npos) {
            pos = expect(script, skip_space(script, after), ":");
            return pos == std::string_view::npos ? pos : skip_space(script, pos);
        }
    }
    return std::string_view::npos;
}

// A text field: absent or null reads as empty; any other type is a wrong shape.
bool read_text(const json& object, const char* key, std::string& out) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    if (!found->is_string()) {
        return false;
    }
    out = found->get<std::string>();
    return true;
}

bool read_event(const json& value, StateEvent& event) {
    if (!value.is_object()) {
        return false;
    }
    if (const auto id = value.find("id"); id != value.end() && !id->is_null()) {
        if (id->is_number_integer()) {
            event.id = id->dump();
        } else if (id->is_string()) {
            event.id = id->get<std::string>();
        } else {
            return false;
        }
    }
    if (const auto mark = value.find("actualBetterWorse"); mark != value.end()) {
        if (mark->is_number_integer()) {
            event.actual_better_worse = mark->get<long long>();
        } else if (!mark->is_null()) {
            return false;
        }
    }
    return read_text(value, "name", event.name) && read_text(value, "currency", event.currency) &&
           read_text(value, "timeLabel", event.time_label) &&
           read_text(value, "impactClass", event.impact_class) &&
           read_text(value, "actual", event.actual) &&
           read_text(value, "forecast", event.forecast) &&
           read_text(value, "previous", event.previous) &&
           read_text(value, "revision", event.revision);
}

std::optional<State> read_days(const json& days) {
    if (!days.is_array()) {
        return std::nullopt;
    }
    State state;
    for (const json& value : days) {
        if (!value.is_object()) {
            return std::nullopt;
        }
        StateDay day;
        const auto events = value.find("events");
        if (!read_text(value, "date", day.date) || events == value.end() || !events->is_array()) {
            return std::nullopt;
        }
        for (const json& event_value : *events) {
            StateEvent event;
            if (!read_event(event_value, event)) {
                return std::nullopt;
            }
            day.events.push_back(std::move(event));
        }
        state.push_back(std::move(day));
    }
    return state;
}

} // namespace

std::vector<State> read_states(std::string_view script) {
    std::vector<State> states;
    for (std::size_t at = script.find("calendarComponentStates["); at != std::string_view::npos;
         at = script.find("calendarComponentStates[", at + 1)) {
        const std::size_t start = days_value_start(script, at);
        if (start == std::string_view::npos) {
            continue;
        }
        BoundedBuilder builder(max_state_depth);
        // Not strict: the value ends where its closing bracket is; the script goes on.
        const std::string_view rest = script.substr(start);
        if (!json::sax_parse(rest.begin(), rest.end(), &builder, json::input_format_t::json,
                             false)) {
            continue;
        }
        if (auto state = read_days(builder.take())) {
            states.push_back(std::move(*state));
        }
    }
    return states;
}

} // namespace orrery::calendar_state
