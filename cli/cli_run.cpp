#include "cli/cli_run.hpp"

#include "app/core/csv_export.hpp"
#include "app/core/fetch_error.hpp"
#include "app/core/fetch_events.hpp"
#include "app/core/request_cost.hpp"
#include "app/core/settings_store.hpp"
#include "app/core/show_times_in.hpp"
#include "app/core/user_file.hpp"
#include "base/console.hpp"
#include "cli/events_json.hpp"
#include "quillon/quillon.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tidewell::cli {

namespace {

base::Endpoints endpoints_for(const CliOptions& options) {
    auto endpoints = base::Endpoints::configured();
    endpoints.scraper = options.scraper_url.value_or(endpoints.scraper);
    endpoints.calendar_site = options.calendar_url.value_or(endpoints.calendar_site);
    endpoints.calendar_widget = options.widget_url.value_or(endpoints.calendar_widget);
    return endpoints;
}

// Says where the key was looked for and how to name another file; the window's wording
// ("Add it in the Settings tab") means nothing here.
std::string missing_key_text(const std::filesystem::path& settings) {
    std::error_code ignored;
    const std::string found = std::filesystem::exists(settings, ignored)
                                  ? "The settings file " + settings.string() + " holds none"
                                  : "There is no settings file at " + settings.string();
    return "An API key is required. " + found +
           "; name a file holding {\"api_key\": \"...\"} with --settings FILE.";
}

} // namespace

int run_cli(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // Without --verbose a failure reaches standard error once, as the final line.
    const base::console::ScopedSink console_to_err([&err, &options](std::string_view line) {
        if (options.verbose) {
            err << line << '\n' << std::flush;
        }
    });

    const std::size_t requests =
        service_requests(options.source, options.timeframe, options.start_date, options.end_date);
    if (const std::size_t allowed = options.max_requests.value_or(CLI_REQUEST_LIMIT);
        requests > allowed) {
        err << "tidewell-cli: this range needs " << requests
            << " requests to the scraping service, more than the " << allowed
            << " allowed; give --max-requests " << requests << " to send them\n";
        return exit_usage;
    }

    std::string api_key;
    try {
        const std::filesystem::path settings =
            options.settings ? *options.settings : _settings_path();
        api_key = _load_api_key(settings);
        if (api_key.empty()) {
            err << "Fetch failed: " << missing_key_text(settings) << '\n';
            return exit_failed;
        }
    } catch (const std::exception& error) {
        err << "Fetch failed: " << error.what() << '\n';
        return exit_failed;
    }

    std::vector<EventRow> rows;
    try {
        const base::Endpoints endpoints = endpoints_for(options);
        quillon::Quillon widget_client(api_key, std::string(quillon::DEFAULT_TIMEZONE), endpoints);
        widget_client.all_currencies(options.all_currencies);
        widget_client.timezone(options.widget_time_zone);
        const FetchContext context{api_key, nullptr, &widget_client, endpoints};
        rows = rows_as_shown(fetch_events(options.source, options.timeframe, options.start_date,
                                          options.end_date, context),
                             options.time_zone);
        if (options.filter.impacts || options.filter.currencies) {
            rows = rows_passing(rows, options.filter);
        }
    } catch (const std::exception& error) {
        err << "Fetch failed: " << error.what() << '\n';
        return exit_failed;
    }

    const std::string text =
        options.format == OutputFormat::csv ? events_csv(rows) : events_json(rows);
    if (options.output) {
        if (const auto failure = write_user_file(*options.output, text)) {
            err << "Cannot write " << options.output->string() << ": " << failure->reason << '\n';
            return exit_failed;
        }
    } else {
        errno = 0;
        out << text << std::flush;
        if (!out) {
            // A full disk, a closed standard output or a reader that went away: the events
            // did not arrive, which is a failure as much as a failed fetch.
            const int error = errno;
            err << "Cannot write the events to standard output"
                << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
            return exit_failed;
        }
    }
    err << "Loaded " << rows.size() << " events from " << options.source << ".\n";
    return exit_ok;
}

} // namespace tidewell::cli
