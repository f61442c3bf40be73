/*
 * Splits a command-line word into name and value, and trims slashes from the end of an address.
 */
#include "common/command_line.hpp"

namespace tidewell::tools {

OptionWord split_option(const std::string& argument) {
    // The first equals sign splits: "--a=b=c" gives the value "b=c", and "--a=" an empty value
    // rather than none.
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
        return {argument.substr(0, equals), argument.substr(equals + 1)};
    }
    return {argument, std::nullopt};
}

std::string without_trailing_slash(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

} // namespace tidewell::tools
