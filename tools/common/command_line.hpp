#pragma once

#include <optional>
#include <string>

// Pieces of command-line reading shared by the development tools.
namespace tidewell::tools {

// One argument: "--name=value" gives the name and the value; any other argument is a name alone.
struct OptionWord {
    std::string name;
    std::optional<std::string> value;
};
OptionWord split_option(const std::string& argument);

// A base address as given, without the slashes at its end.
std::string without_trailing_slash(std::string url);

} // namespace tidewell::tools
