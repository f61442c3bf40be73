#pragma once

#include "scraper_substitute/substitute_config.hpp"

#include <string>
#include <variant>
#include <vector>

namespace tidewell::substitute {

struct SubstituteOptions {
    SubstituteConfig config;
    int port = 0; // 0: any free port
};

struct HelpRequested {};

struct UsageError {
    std::string message;
};

using SubstituteArguments = std::variant<SubstituteOptions, HelpRequested, UsageError>;

// Reads the program's arguments (without the program name).
SubstituteArguments parse_substitute_arguments(const std::vector<std::string>& arguments);

// The --help text.
std::string substitute_usage();

} // namespace tidewell::substitute
