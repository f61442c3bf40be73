#include "cli/cli_run.hpp"

#include "app/core/calendar/calendar_ics.hpp"
#include "app/core/fetch/event_merge.hpp"
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/fetch/fetch_summary.hpp"
#include "app/core/fetch/request_cost.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/core/files/user_file.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/csv_export.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "base/clock.hpp"
#include "base/console.hpp"
#include "cli/events_json.hpp"
#include "cli/history_output.hpp"
#include "quillon/quillon.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <variant>

namespace tidewell::cli {

namespace {

// --scraper-url, else the settings file's address, else the built-in one.
base::Endpoints endpoints_for(const CliOptions& options, const std::filesystem::path& settings) {
    auto endpoints = base::Endpoints::configured();
    if (options.scraper_url) {
        endpoints.scraper = *options.scraper_url;
    } else if (auto saved = _load_scraper_url(settings)) {
        endpoints.scraper = std::move(*saved);
    }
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

// Tells why the fetch gave nothing; the exit code. Every kind of failure, a refused request as
// much as a page that did not arrive, is the same failed run to a script.
int fetch_failed(const FetchFailure& failure, std::ostream& err) {
    err << "Fetch failed: " << failure.message << '\n';
    return exit_failed;
}

// "GDP q/q" (AUD, Forex Factory)
std::string indicator_text(const history::Indicator& indicator) {
    std::string text = "\"" + indicator.name + "\" (";
    if (!indicator.currency.empty()) {
        text += indicator.currency + ", ";
    }
    return text + indicator.source + ")";
}

// Writes the releases of `indicator` as they are read, oldest first, in the options' zone and
// format, to the output file or `out`; how many, or the exit code of a failure.
std::variant<std::size_t, int> write_history(const CliOptions& options, history::Archive& archive,
                                             std::int64_t indicator, std::ostream& out,
                                             std::ostream& err) {
    // Zones are converted a batch at a time: the zone is looked up once per batch, and no more
    // than a batch is held.
    constexpr std::size_t BATCH = 512;
    const auto produce = [&](const std::function<void(std::string_view)>& put) {
        HistoryWriter writer(options.format, put);
        std::vector<history::ArchivedRelease> batch;
        std::vector<EventRow> rows;
        const auto write_batch = [&] {
            rows.clear();
            for (auto& release : batch) {
                rows.push_back(std::move(release.row));
            }
            rows = rows_as_shown(std::move(rows), options.time_zone);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                batch[i].row = std::move(rows[i]);
                writer.write(batch[i]);
            }
            batch.clear();
        };
        archive.for_each_release(indicator, history::ReleaseOrder::oldest_first,
                                 [&](history::ArchivedRelease&& release) {
                                     batch.push_back(std::move(release));
                                     if (batch.size() == BATCH) {
                                         write_batch();
                                     }
                                 });
        write_batch();
        writer.finish();
        return writer.written();
    };

    std::size_t written = 0;
    try {
        if (options.output) {
            const auto failure =
                write_user_file(*options.output, [&](const auto& put) { written = produce(put); });
            if (failure) {
                err << "Cannot write " << options.output->string() << ": " << failure->reason
                    << '\n';
                return exit_failed;
            }
            return written;
        }
        errno = 0;
        written = produce([&](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (!out) {
                throw std::ios_base::failure("standard output");
            }
        });
        out << std::flush;
    } catch (const history::ArchiveError& error) {
        err << "The history archive could not be read: " << error.what() << '\n';
        return exit_failed;
    } catch (const std::ios_base::failure&) {
    }
    if (!out) {
        const int error = errno;
        err << "Cannot write the events to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
        return exit_failed;
    }
    return written;
}

// --history: the archived releases of one indicator; no request is sent.
int run_history(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = history::default_history_file();
    history::OpenedArchive opened;
    try {
        opened = history::Archive::open_for_reading(file);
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

    const auto written = write_history(options, *opened.archive, indicators.front().id, out, err);
    if (const int* failed = std::get_if<int>(&written)) {
        return *failed;
    }
    err << "Read " << std::get<std::size_t>(written) << " releases of "
        << indicator_text(indicators.front()) << " from " << file.string() << ".\n";
    return exit_ok;
}

// Each row's surprise against the history archive, when there is one to read.
void mark_surprises(std::string_view source, std::vector<EventRow>& rows, std::ostream& err) {
    try {
        history::OpenedArchive opened =
            history::Archive::open_for_reading(history::default_history_file());
        if (!opened.archive) {
            return;
        }
        const auto surprises = opened.archive->surprises(source, rows);
        for (std::size_t at = 0; at < rows.size(); ++at) {
            rows[at].surprise = surprises[at];
        }
    } catch (const history::ArchiveError& error) {
        err << error.what() << '\n';
    }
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

    // With --time-zone the dates are days of that zone.
    const std::optional<std::string> days_zone = target_zone(options.time_zone);
    const std::size_t requests = service_requests(options.source, options.timeframe,
                                                  options.start_date, options.end_date, days_zone);
    if (const std::size_t allowed = options.max_requests.value_or(CLI_REQUEST_LIMIT);
        requests > allowed) {
        err << "tidewell-cli: this range needs " << requests
            << " requests to the scraping service, more than the " << allowed
            << " allowed; give --max-requests " << requests << " to send them\n";
        return exit_usage;
    }

    std::string api_key;
    base::Endpoints endpoints;
    try {
        const std::filesystem::path settings =
            options.settings ? *options.settings : _settings_path();
        api_key = _load_api_key(settings);
        endpoints = endpoints_for(options, settings);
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
        quillon::Quillon widget_client(api_key, std::string(quillon::DEFAULT_TIMEZONE), endpoints);
        widget_client.all_currencies(options.all_currencies);
        widget_client.timezone(options.widget_time_zone);
        FetchContext context{api_key, nullptr, &widget_client, endpoints};
        context.both = &sides;
        context.days_zone = days_zone;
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
        if (options.format == OutputFormat::json) {
            mark_surprises(options.source, fetched, err);
        }
        // A calendar file holds instants in UTC and keys each release by its published date,
        // so it is made from the rows as published, whatever zone --time-zone names.
        rows = options.format == OutputFormat::ics
                   ? std::move(fetched)
                   : rows_as_shown(std::move(fetched), options.time_zone);
        if (options.filter.impacts || options.filter.currencies) {
            rows = rows_passing(rows, options.filter);
        }
    } catch (const FetchError& error) {
        return fetch_failed(error.failure(), err);
    } catch (const std::exception& error) {
        return fetch_failed({FailureKind::unexpected, error.what(), std::nullopt}, err);
    }

    std::string text;
    switch (options.format) {
    case OutputFormat::csv:
        text = events_csv(rows);
        break;
    case OutputFormat::json:
        text = events_json(rows, both);
        break;
    case OutputFormat::ics:
        text = events_ics(options.source, rows, base::clock::utc_now()).text;
        break;
    }
    if (const auto failed = write_text(options, text, out, err)) {
        return *failed;
    }
    err << loaded_text(rows.size(), options.source, sides.failure) << '\n';
    return exit_ok;
}

} // namespace tidewell::cli
