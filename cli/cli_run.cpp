#include "cli/cli_run.hpp"

#include "app/core/csv_export.hpp"
#include "app/core/event_facets.hpp"
#include "app/core/event_merge.hpp"
#include "app/core/fetch_error.hpp"
#include "app/core/fetch_events.hpp"
#include "app/core/fetch_summary.hpp"
#include "app/core/history_archive.hpp"
#include "app/core/request_cost.hpp"
#include "app/core/settings_store.hpp"
#include "app/core/show_times_in.hpp"
#include "app/core/user_file.hpp"
#include "base/console.hpp"
#include "cli/events_json.hpp"
#include "cli/history_output.hpp"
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

// Writes the text to the output file or `out`; an exit code when that failed.
std::optional<int> write_text(const CliOptions& options, const std::string& text, std::ostream& out,
                              std::ostream& err) {
    if (options.output) {
        if (const auto failure = write_user_file(*options.output, text)) {
            err << "Cannot write " << options.output->string() << ": " << failure->reason << '\n';
            return exit_failed;
        }
        return std::nullopt;
    }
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
    return std::nullopt;
}

// "GDP q/q" (AUD, Forex Factory)
std::string indicator_text(const history::Indicator& indicator) {
    std::string text = "\"" + indicator.name + "\" (";
    if (!indicator.currency.empty()) {
        text += indicator.currency + ", ";
    }
    return text + indicator.source + ")";
}

// --history: the archived releases of one indicator; no request is sent.
int run_history(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = history::default_history_file();
    history::OpenedArchive opened;
    try {
        opened = history::Archive::open_existing(file);
    } catch (const std::exception& error) {
        err << "The history archive could not be read: " << error.what() << '\n';
        return exit_failed;
    }
    if (opened.warning) {
        err << *opened.warning << '\n';
    }
    if (!opened.archive && opened.warning) {
        return exit_failed;
    }

    std::vector<history::Indicator> indicators;
    if (opened.archive) {
        try {
            indicators = opened.archive->find_indicators(
                {*options.history, std::nullopt,
                 options.source_given ? std::optional(options.source) : std::nullopt});
        } catch (const std::exception& error) {
            err << "The history archive could not be read: " << error.what() << '\n';
            return exit_failed;
        }
    }
    if (options.filter.currencies) {
        std::erase_if(indicators, [&](const history::Indicator& indicator) {
            return !options.filter.currencies->contains(currency_facet(indicator.currency));
        });
    }
    if (indicators.empty()) {
        err << "No releases of \"" << *options.history << "\" are archived in " << file.string()
            << ".\n";
        return exit_ok;
    }
    if (indicators.size() > 1) {
        err << "tidewell-cli: \"" << *options.history << "\" names " << indicators.size()
            << " events in the archive:";
        for (std::size_t i = 0; i < indicators.size(); ++i) {
            err << (i == 0 ? " " : ", ") << indicator_text(indicators[i]);
        }
        err << "; choose one with --currency or --source.\n";
        return exit_usage;
    }

    std::vector<history::ArchivedRelease> releases;
    try {
        releases =
            opened.archive->releases(indicators.front().id, history::ReleaseOrder::oldest_first);
    } catch (const std::exception& error) {
        err << "The history archive could not be read: " << error.what() << '\n';
        return exit_failed;
    }
    std::vector<EventRow> rows;
    rows.reserve(releases.size());
    for (const auto& release : releases) {
        rows.push_back(release.row);
    }
    rows = rows_as_shown(rows, options.time_zone);
    for (std::size_t i = 0; i < releases.size(); ++i) {
        releases[i].row = std::move(rows[i]);
    }

    const std::string text =
        options.format == OutputFormat::csv ? history_csv(releases) : history_json(releases);
    if (const auto failed = write_text(options, text, out, err)) {
        return *failed;
    }
    err << "Read " << releases.size() << " releases of " << indicator_text(indicators.front())
        << " from " << file.string() << ".\n";
    return exit_ok;
}

} // namespace

int run_cli(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // Without --verbose a failure reaches standard error once, as the final line.
    const base::console::ScopedSink console_to_err([&err, &options](std::string_view line) {
        if (options.verbose) {
            err << line << '\n' << std::flush;
        }
    });

    if (options.history) {
        return run_history(options, out, err);
    }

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

    const bool both = source_named(options.source) == Source::both;
    std::vector<EventRow> rows;
    BothSources sides;
    try {
        const base::Endpoints endpoints = endpoints_for(options);
        quillon::Quillon widget_client(api_key, std::string(quillon::DEFAULT_TIMEZONE), endpoints);
        widget_client.all_currencies(options.all_currencies);
        widget_client.timezone(options.widget_time_zone);
        FetchContext context{api_key, nullptr, &widget_client, endpoints};
        context.both = &sides;
        std::vector<EventRow> fetched = fetch_events(options.source, options.timeframe,
                                                     options.start_date, options.end_date, context);
        if (options.archive) {
            const auto archive = [&](std::string_view source, const std::vector<EventRow>& kept) {
                const history::ArchiveReport report =
                    history::archive_fetch(history::default_history_file(), source, kept);
                if (report.warning) {
                    err << *report.warning << '\n';
                }
            };
            // Each calendar's own rows go under its own name, not the merged ones.
            if (!both) {
                archive(options.source, fetched);
            } else {
                for (const auto& [source, kept] :
                     {std::pair{SITE_SOURCE_NAME, &sides.site_rows},
                      std::pair{WIDGET_SOURCE_NAME, &sides.widget_rows}}) {
                    if (!sides.failure || sides.failure->source != source) {
                        archive(source, *kept);
                    }
                }
            }
        }
        rows = rows_as_shown(std::move(fetched), options.time_zone);
        if (options.filter.impacts || options.filter.currencies) {
            rows = rows_passing(rows, options.filter);
        }
    } catch (const std::exception& error) {
        err << "Fetch failed: " << error.what() << '\n';
        return exit_failed;
    }

    const std::string text =
        options.format == OutputFormat::csv ? events_csv(rows) : events_json(rows, both);
    if (const auto failed = write_text(options, text, out, err)) {
        return *failed;
    }
    err << loaded_text(rows.size(), options.source, sides.failure) << '\n';
    return exit_ok;
}

} // namespace tidewell::cli
