#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tidewell::cli {

enum class OutputFormat { csv, json, ics };

// What one run of tidewell-cli fetches and where it writes it.
struct CliOptions {
    std::string source{DEFAULT_SOURCE.label};
    std::string timeframe{DEFAULT_TIMEFRAME.key};
    std::optional<CalendarDate> start_date;
    std::optional<CalendarDate> end_date;
    OutputFormat format = OutputFormat::csv;
    std::optional<std::filesystem::path> output;   // standard output when none
    std::optional<std::filesystem::path> settings; // the app's settings file when none
    std::optional<std::string> scraper_url;
    std::optional<std::string> calendar_url;
    std::optional<std::string> widget_url;
    bool verbose = false;        // the clients' console lines go to standard error
    bool all_currencies = false; // FX Street: every currency the widget lists, not the eight
    FacetFilter filter;          // --impact and --currency: the rows written
    ShowTimesIn time_zone;       // the zone dates and times are written in
    std::optional<std::size_t>
        max_requests; // scraping-service requests allowed; a default when none
    // FX Street: the Windows zone name the widget is asked to write its times in.
    std::string widget_time_zone{DEFAULT_WIDGET_TIME_ZONE};
    bool source_given = false; // --source was named (--history then looks in that source only)
    // --history: print the archived releases of the indicator of this name instead of fetching.
    std::optional<std::string> history;
    bool archive = true; // false with --no-archive: a fetch leaves the history archive alone
};

struct HelpRequested {};

struct UsageError {
    std::string message;
};

using CliArguments = std::variant<CliOptions, HelpRequested, UsageError>;

// Reads the program's arguments (without the program name).
CliArguments parse_cli_arguments(const std::vector<std::string>& arguments);

std::string cli_usage();

} // namespace tidewell::cli
