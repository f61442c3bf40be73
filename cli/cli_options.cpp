/*
 * Turns the program's argument list into a single result: filled-in options, a request for help,
 * or a usage error with its message. One pass over the list checks each value as it is met and
 * returns at the first mistake, so later arguments are then not looked at. Rules that tie several
 * options together wait until the pass is over, because the options may come in any order. An
 * option that is left out keeps the default set in CliOptions. The help text is kept apart from
 * the parsing, so a change to an option has to be made in both.
 */
#include "cli/cli_options.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/files/scraper_address.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"
#include "common/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <variant>

namespace tidewell::cli {

namespace {

// Names that need a value, either after "=" or as the next argument. A name added here also needs
// its own branch in parse_cli_arguments, because the last branch there takes whatever is left as
// --widget-url. Keep the array size equal to the number of names: a larger size would add empty
// names to the list.
constexpr std::array<std::string_view, 16> value_options = {
    "--source", "--timeframe", "--start",       "--end",          "--format",
    "--output", "--settings",  "--scraper-url", "--calendar-url", "--widget-url",
    "--impact", "--currency",  "--time-zone",   "--max-requests", "--widget-time-zone",
    "--history"};

// What only a fetch takes: with --history these are a mistake.
constexpr std::array<std::string_view, 8> fetch_only_options = {
    "--timeframe",        "--start",     "--end", "--impact", "--all-currencies", "--max-requests",
    "--widget-time-zone", "--no-archive"};

// The match is exact and case-sensitive, so "--Format" is not found where "--format" is listed.
template <typename Range>
bool contains(const Range& range, std::string_view value) {
    return std::find(range.begin(), range.end(), value) != range.end();
}

// Splits at every comma and keeps empty pieces: "USD,,EUR" gives three items, the middle one
// empty, and empty text gives one empty item. The result is never an empty list, and spaces around
// items are left in place.
std::vector<std::string> comma_list(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // At the last item comma is npos, and npos - start is still far longer than the text, so
        // substr stops at the end. For "USD,EUR" the pieces are substr(0, 3) and then everything
        // from 4. After a trailing comma start equals the text's size, which substr accepts and
        // answers with an empty piece.
        items.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return items;
        }
        start = comma + 1;
    }
}

// Accepts plain decimal digits only: "24" gives 24, while "", "0", "-1", "+5" and " 24" give
// nothing.
std::optional<std::size_t> positive_count(const std::string& text) {
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars stops at the first character that is not a digit, so "24x" reads as 24 without an
    // error and only the end check turns it down. A number too large for size_t comes back as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || count == 0) {
        return std::nullopt;
    }
    return count;
}

} // namespace

CliArguments parse_cli_arguments(const std::vector<std::string>& arguments) {
    CliOptions options;
    std::optional<std::string> fetch_option; // the first option only a fetch takes
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        auto [name, value] = tools::split_option(arguments[index]);
        // Help returns at once and drops what was read so far, but a mistake earlier in the list
        // is reported first.
        if (name == "--help" || name == "-h") {
            return HelpRequested{};
        }
        // Only the first such option is remembered, to be named in the message if --history turns
        // up anywhere in the list. Giving one at its default value still counts, so "--timeframe
        // today" also clashes with --history.
        if (!fetch_option && contains(fetch_only_options, name)) {
            fetch_option = name;
        }
        // The three switches are handled before the value options, so they never consume the next
        // argument. Text attached with "=" is refused; otherwise "--no-archive=false" would turn
        // the archive off.
        if (name == "--no-archive") {
            if (value) {
                return UsageError{"--no-archive takes no value"};
            }
            options.archive = false;
            continue;
        }
        if (name == "--verbose") {
            if (value) {
                return UsageError{"--verbose takes no value"};
            }
            options.verbose = true;
            continue;
        }
        if (name == "--all-currencies") {
            if (value) {
                return UsageError{"--all-currencies takes no value"};
            }
            options.all_currencies = true;
            continue;
        }
        // Both spellings are caught before the unknown-argument check so that the user learns
        // where the key belongs. The message does not repeat the value, which could be a real key.
        if (name == "--key" || name == "--api-key") {
            return UsageError{"the API key is read from the settings file, never from the "
                              "command line (see --settings)"};
        }
        // Past this check the name is known to be in value_options, and the final else of the
        // chain below relies on that.
        if (!contains(value_options, name)) {
            return UsageError{"unknown argument " + name};
        }
        if (!value) {
            if (index + 1 >= arguments.size()) {
                return UsageError{"missing value for " + name};
            }
            // The next argument is taken whatever it looks like, so "--output --verbose" names a
            // file "--verbose". Advancing the index keeps the loop from reading the value again as
            // an option.
            value = arguments[++index];
        }

        if (name == "--source") {
            if (!source_named(*value)) {
                return UsageError{"unknown source \"" + *value +
                                  "\" (use \"FX Street\", \"Forex Factory\" or \"Both\")"};
            }
            // The text is stored as typed, not as the source it was matched to, and is looked up
            // again for the --history check after the loop.
            options.source = *value;
            // The source field holds a default label from the start, so only this flag shows that
            // the user chose one.
            options.source_given = true;
        } else if (name == "--history") {
            // Trimming serves the test alone: a name made of blanks is refused, but an accepted
            // name is stored with any outer spaces.
            if (base::text::trim_view(*value).empty()) {
                return UsageError{"--history needs the name of an event, such as \"CPI m/m\""};
            }
            options.history = *value;
        } else if (name == "--timeframe") {
            if (!is_timeframe_key(*value)) {
                return UsageError{"unknown time frame \"" + *value +
                                  "\" (use today, week, month or specific)"};
            }
            options.timeframe = *value;
        } else if (name == "--start" || name == "--end") {
            // One branch parses both options, and the name decides which field receives the date.
            // The two dates are compared only after the loop, since --end may come before --start.
            const auto date = parse_date(std::string_view(*value));
            if (!date) {
                return UsageError{name + " is not a date: \"" + *value +
                                  "\" (write YYYY-MM-DD or MM/DD/YYYY)"};
            }
            (name == "--start" ? options.start_date : options.end_date) = date;
        } else if (name == "--format") {
            if (*value == "csv") {
                options.format = OutputFormat::csv;
            } else if (*value == "json") {
                options.format = OutputFormat::json;
            } else if (*value == "ics") {
                options.format = OutputFormat::ics;
            } else {
                return UsageError{"unknown format \"" + *value + "\" (use csv, json or ics)"};
            }
        } else if (name == "--impact") {
            // The set starts empty for each --impact, so a repeated option replaces the earlier
            // one: "--impact high --impact low" keeps only low. One unknown word refuses the whole
            // option.
            ImpactSet levels;
            for (const std::string& word : comma_list(*value)) {
                const auto level = impact_level_named(word);
                if (!level) {
                    return UsageError{"unknown impact level \"" + word +
                                      "\" (use high, medium, low, non-economic or none, "
                                      "separated by commas)"};
                }
                levels.insert(*level);
            }
            options.filter.impacts = std::move(levels);
        } else if (name == "--currency") {
            FacetSet codes;
            for (const std::string& code : comma_list(*value)) {
                // Unlike impact levels, a code whose key comes back empty is skipped without an
                // error. The set holds these keys, not the typed text, and merges duplicates.
                if (std::string key = currency_facet(code); !key.empty()) {
                    codes.insert(std::move(key));
                }
            }
            // If every item was skipped there is nothing to filter by, so the option is refused
            // and no empty set is stored.
            if (codes.empty()) {
                return UsageError{"--currency needs currency codes, such as USD,EUR"};
            }
            options.filter.currencies = std::move(codes);
        } else if (name == "--output") {
            options.output = *value;
        } else if (name == "--settings") {
            options.settings = *value;
        } else if (name == "--scraper-url") {
            auto address = checked_scraper_address(*value);
            if (const auto* error = std::get_if<ScraperAddressError>(&address)) {
                return UsageError{"--scraper-url \"" + *value +
                                  "\" is not a scraping service address: " + error->reason};
            }
            // The error alternative was ruled out above, so the variant holds the address. What is
            // stored is the string the check returned, not the argument itself.
            options.scraper_url = std::get<std::string>(std::move(address));
        } else if (name == "--time-zone") {
            const auto choice = parse_show_times_in(*value);
            if (!choice) {
                return UsageError{"unknown time zone \"" + *value +
                                  "\" (use published, local, utc or a zone such as "
                                  "Europe/London)"};
            }
            options.time_zone = *choice;
        } else if (name == "--widget-time-zone") {
            const auto zone = widget_time_zone_named(*value);
            if (!zone) {
                return UsageError{"unknown FX Street time zone \"" + *value +
                                  "\" (use a Windows zone name such as \"India Standard Time\" "
                                  "or an IANA zone such as Asia/Kolkata)"};
            }
            // The Windows name is stored whichever kind was typed, so "Asia/Kolkata" becomes
            // "India Standard Time".
            options.widget_time_zone = zone->windows_name;
        } else if (name == "--max-requests") {
            const auto count = positive_count(*value);
            if (!count) {
                return UsageError{
                    "--max-requests takes a whole number of requests above 0, not \"" + *value +
                    "\""};
            }
            options.max_requests = count;
        } else if (name == "--calendar-url") {
            options.calendar_url = tools::without_trailing_slash(*value);
        } else {
            // Only --widget-url can reach this branch, since every other name in value_options has
            // its own test above.
            options.widget_url = tools::without_trailing_slash(*value);
        }
    }
    // This has to wait for the end of the loop, as --history may stand before or after the option
    // it clashes with.
    if (options.history && fetch_option) {
        return UsageError{"--history reads the archive and fetches nothing; " + *fetch_option +
                          " goes with a fetch"};
    }
    // The format is checked here and not through fetch_only_options, because csv and json are
    // valid with --history.
    if (options.history && options.format == OutputFormat::ics) {
        return UsageError{"--format ics is for fetched events; use csv or json with --history"};
    }
    // The archive keeps each calendar's releases under its own name; "Both" names none.
    if (options.history && options.source_given && source_named(options.source) == Source::both) {
        return UsageError{"--history looks in one calendar's releases: --source \"Forex "
                          "Factory\" or \"FX Street\", not \"" +
                          options.source + "\""};
    }
    // The time frame starts at its default, so --start or --end without any --timeframe is refused
    // as well.
    if ((options.start_date || options.end_date) && options.timeframe != SPECIFIC_KEY) {
        return UsageError{"--start and --end go with --timeframe specific"};
    }
    // Without --start the window starts today.
    if (options.end_date &&
        *options.end_date < options.start_date.value_or(base::clock::local_today())) {
        // Equal dates pass and mean a single day: --start 2025-03-10 with --end 2025-03-10 is
        // accepted. With no --start, an --end of yesterday fails because it is compared with
        // today's local date.
        return UsageError{"--end must be on or after the start date"};
    }
    // Today's date served only for the comparison: a start date left out is still empty here, so
    // code that uses the options must supply the default itself.
    return options;
}

// The text is one raw string, printed as laid out here, so line breaks and column alignment reach
// the user unchanged. A closing parenthesis directly followed by a double quote would end the
// string early. The defaults and accepted words are written out by hand, so they must be updated
// along with CliOptions and the checks in parse_cli_arguments.
std::string cli_usage() {
    return R"(Usage: tidewell-cli [options]

Fetches economic-calendar events as the Tidewell window does, and writes them as CSV or JSON.
Standard output holds only the data; messages go to standard error.

Options (also written --name=value):
  --source NAME       "FX Street" (the default), "Forex Factory" or "Both": both calendars
                      for the same days, one row per event; a calendar that failed is
                      named on standard error and the other's events are written
  --timeframe KEY     today (the default), week, month or specific
  --start DATE        first day of a specific window (needs --timeframe specific)
  --end DATE          last day of a specific window; the start day when left out.
                      Without --start the window starts today.
                      Dates are written YYYY-MM-DD or MM/DD/YYYY.
  --format FORMAT     csv (the default): the window's export format (UTF-8 with byte-order
                      mark, header Date,Time,Event,Country,Currency,Consensus,Previous,Actual,
                      CRLF line ends); json: an array of objects with those eight keys, then
                      "Impact", "Outcome", "Published" (the value texts as published) and
                      "Time zone" (the IANA zone of Date and Time, empty when unknown), and
                      with --source both "Sources" (the calendars that list the event);
                      ics: one iCalendar VEVENT per dated event for calendar apps, with a
                      UID that a later export of the same release repeats, the start in
                      UTC (a whole day for events without a clock time or known zone)
  --impact LEVELS     keep only events of these impact levels, separated by commas: high,
                      medium, low, non-economic, none (events without a level); any case
  --currency CODES    keep only events in these currencies, separated by commas (USD,EUR)
  --all-currencies    FX Street: keep events in every currency the widget lists, not only
                      the eight majors (USD, EUR, GBP, JPY, AUD, CAD, CHF, NZD)
  --time-zone ZONE    the zone dates and times are written in: published (the default, as
                      the calendar publishes them), local (this computer's zone), utc, or
                      an IANA zone such as Europe/London. Rows without a clock time, and
                      rows from a page that does not state its zone, stay as published.
  --widget-time-zone ZONE
                      FX Street: the zone the widget writes its times in, a Windows zone
                      name ("Eastern Standard Time", the default) or an IANA zone, which
                      stands for its Windows zone (Asia/Kolkata: "India Standard Time")
  --output FILE       write to FILE instead of standard output
  --settings FILE     read the API key (and "scraper_url", the scraping service address,
                      when it holds one) from FILE, a settings file {"api_key": "..."};
                      by default the app's own settings.json: beside the program in a build
                      folder, in $XDG_CONFIG_HOME/Tidewell (by default ~/.config/Tidewell)
                      when installed. The key is never given on the command line.
  --scraper-url URL   base address of the scraping service, http:// or https:// (default:
                      "scraper_url" in the settings file, else the one built in)
  --calendar-url URL  base address of the Forex Factory calendar (default: the one built in)
  --widget-url URL    base address of the FX Street widget (default: the one built in)
  --verbose           also write the clients' diagnostics (one line each) to standard error
  --max-requests N    allow up to N scraping-service requests (default 24); Forex Factory
                      sends one per month of a specific window, and a longer window is
                      refused unless this allows it
  --no-archive        do not write the fetched events into the history archive
  --history NAME      fetch nothing: print the archived releases of the event NAME (any
                      letter case), oldest first, with the CSV or JSON columns above and
                      then "Time zone", "UTC" (the release instant, when its zone is known),
                      "Revised from" (the previous value first seen, when revised since) and
                      "Outcome". --currency and --source (a calendar, not Both) choose among
                      events of that name; --format, --time-zone and --output apply.
  --help              show this text

Every successful fetch also goes into the history archive, history.sqlite in the app's data
folder ($XDG_DATA_HOME/Tidewell, by default ~/.local/share/Tidewell), which the window shares.

Exit status: 0 when the events were written (possibly none), 1 when the fetch was refused or
failed ("Fetch failed: " and the reason on standard error) or the output could not be written,
2 for bad arguments.
)";
}

} // namespace tidewell::cli
