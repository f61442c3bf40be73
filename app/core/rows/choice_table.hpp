#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

// A closed set of values with, for each, a stable key (kept in files, given on the command line)
// and the text people read (menus, pages, exported files). Values travel typed; they become text
// only through their table.
namespace tidewell {

template <typename Value>
struct Choice {
    Value value;
    std::string_view key;
    std::string_view label;
};

template <typename Value>
constexpr const Choice<Value>& choice_of(std::span<const Choice<Value>> table, Value value) {
    // Every table lists each of its values; the first entry stands in for a value cast from an
    // integer outside the enum.
    const auto found = std::ranges::find(table, value, &Choice<Value>::value);
    return found != table.end() ? *found : table.front();
}

template <typename Value>
constexpr std::optional<Value> value_keyed(std::span<const Choice<Value>> table,
                                           std::string_view key) {
    const auto found = std::ranges::find(table, key, &Choice<Value>::key);
    return found != table.end() ? std::optional(found->value) : std::nullopt;
}

template <typename Value>
constexpr std::optional<Value> value_labelled(std::span<const Choice<Value>> table,
                                              std::string_view label) {
    const auto found = std::ranges::find(table, label, &Choice<Value>::label);
    return found != table.end() ? std::optional(found->value) : std::nullopt;
}

} // namespace tidewell
