/*
 * Turns the command line into a filled configuration, a help request or a usage error, and holds
 * the help text. The parser makes one pass from left to right and returns at the first help
 * request or error, so later arguments are then not looked at. Numbers and dates go through strict
 * readers that give no value on bad text, and each option adds its own range check before storing.
 * A repeated option overwrites the earlier value.
 */
#include "scraper_substitute/substitute_options.hpp"

#include "common/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace tidewell::substitute {

namespace {

using namespace std::chrono;

// Accepts the text only when all of it is one decimal number. "12a" fails because reading stops
// before the end, "+5" because from_chars takes no plus sign, and a number too large for long long
// through the error code. A minus sign is accepted, so callers check the lower bound themselves.
std::optional<long long> read_integer(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// YYYY-MM-DD
std::optional<year_month_day> read_iso_date(std::string_view text) {
    // The length is tested first so that the fixed positions 4 and 7 exist. It also forces leading
    // zeros: "2026-1-5" has 8 characters and is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto y = read_integer(text.substr(0, 4));
    const auto m = read_integer(text.substr(5, 2));
    const auto d = read_integer(text.substr(8, 2));
    // A two-character field such as "-5" reads as a negative number, so the lower bounds must hold
    // before the casts to unsigned.
    if (!y || !m || !d || *m < 1 || *d < 1) {
        return std::nullopt;
    }
    const year_month_day date{year{static_cast<int>(*y)}, month{static_cast<unsigned>(*m)},
                              day{static_cast<unsigned>(*d)}};
    // ok() catches what the field checks let through, such as month 13 or 2026-02-30.
    return date.ok() ? std::optional{date} : std::nullopt;
}

} // namespace

SubstituteArguments parse_substitute_arguments(const std::vector<std::string>& arguments) {
    SubstituteOptions options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        auto [name, value] = tools::split_option(arguments[index]);
        if (name == "--help" || name == "-h") {
            return HelpRequested{};
        }
        // The flag takes no value. Written as "--alert-demo=x" it falls through to the list below,
        // which lacks it, and is reported as an unknown option.
        if (name == "--alert-demo" && !value) {
            options.config.alert_demo = true;
            continue;
        }
        // Keep this list in step with the branches below: a name without a branch would be
        // accepted and its value silently dropped, and a branch whose name is not listed would
        // never be reached.
        constexpr std::array known = {"--port",  "--key",    "--calendar-url", "--widget-url",
                                      "--today", "--replay", "--delay-ms",     "--status"};
        // Tested before the value is looked for, so a mistyped option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return UsageError{"unknown option " + name};
        }
        if (!value) {
            if (index + 1 >= arguments.size()) {
                return UsageError{"missing value for " + name};
            }
            // The next argument is taken whatever it looks like: "--key --port" sets the key to
            // "--port". Advancing the index keeps the loop from reading the value as an option.
            value = arguments[++index];
        }
        if (name == "--port") {
            const auto port = read_integer(*value);
            // The range is checked on the long long, before the cast to int could change the
            // number.
            if (!port || *port < 0 || *port > 65535) {
                return UsageError{"--port needs a number from 0 to 65535, not " + *value};
            }
            options.port = static_cast<int>(*port);
        } else if (name == "--key") {
            if (value->empty()) {
                return UsageError{"--key needs a non-empty key"};
            }
            options.config.api_key = *value;
        } else if (name == "--calendar-url") {
            // The slash has to go because addressed_page expects what follows the base to start
            // with "/" or "?". With a base ending in "/", the rest of ".../calendar" would be
            // "calendar" and match nothing.
            options.config.calendar_base = tools::without_trailing_slash(*value);
        } else if (name == "--widget-url") {
            options.config.widget_base = tools::without_trailing_slash(*value);
        } else if (name == "--today") {
            options.config.today = read_iso_date(*value);
            // An unreadable date leaves the field without a value, which elsewhere means the live
            // date, so it has to be refused here.
            if (!options.config.today) {
                return UsageError{"--today needs a date written YYYY-MM-DD, not " + *value};
            }
        } else if (name == "--replay") {
            // The folder is not checked at startup; a wrong one shows up as a 404 on each request
            // for a known page.
            options.config.replay_dir = *value;
        } else if (name == "--delay-ms") {
            const auto delay = read_integer(*value);
            if (!delay || *delay < 0) {
                return UsageError{"--delay-ms needs a number of milliseconds, not " + *value};
            }
            options.config.delay = milliseconds{*delay};
        } else if (name == "--status") {
            const auto status = read_integer(*value);
            if (!status || *status < 100 || *status > 599) {
                return UsageError{"--status needs an HTTP status from 100 to 599, not " + *value};
            }
            options.config.forced_status = static_cast<int>(*status);
        }
    }
    return options;
}

// The defaults for the key and both addresses are typed out here, not read from SubstituteConfig,
// so a change there needs the same change in this text.
std::string substitute_usage() {
    return R"(Usage: tidewell-scraper-substitute [options]

A stand-in for the scraping service, for development and tests. It listens on 127.0.0.1 and
answers POST /api/scraper/get/ as the service does:
  - the header "Authorization: Bearer <key>" must carry the configured key (else 401);
  - the JSON body's "url" names the page (a body without it gets 400);
  - calendar-site pages are answered with their markup, widget pages with the JSON form
    {"content": "<JSON text of {\"content\": page}>"}, any other address with 404.
Pages are generated from a bundled sample data set, the same for the same date:
  calendar site  /calendar?day=today|tomorrow|yesterday|<mon><d>.<yyyy>
                 /calendar?week=this|next|<mon><d>.<yyyy>   (the week holding that date)
                 /calendar?month=this|next|<mon>.<yyyy>
  widget         /EventDateWidget/GetMini?culture=en-US&view=day|week|range
                     [&start=YYYYMMDD&end=YYYYMMDD]&timezone=...&columns=...

Options (also written --name=value):
  --port N          port to listen on; 0 (the default) picks a free one. The port is
                    printed on the first line of standard output.
  --key KEY         the API key to accept (default "tidewell-sample-key")
  --calendar-url U  base address of the calendar site (default https://www.forexfactory.com)
  --widget-url U    base address of the widget (default https://calendar.fxstreet.com)
  --today DATE      the date pages are generated around, YYYY-MM-DD (default: the local date)
  --replay DIR      serve recorded page files from DIR instead of generated pages; a missing
                    file gives 404. Files are named after the address:
                      calendar site: DIR/calendar-site/<address after the base, without the
                        leading "/", every character other than a letter, digit, ".", "-"
                        or "=" written as "_">.html
                        e.g. /calendar?week=jan5.2026 -> calendar-site/calendar_week=jan5.2026.html
                      widget: DIR/widget/day.html, DIR/widget/week.html,
                        DIR/widget/range-<start>-<end>.html (the page itself; the substitute
                        wraps it in the JSON form)
  --delay-ms N      wait N milliseconds before each answer
  --status N        answer every request with status N and an empty body
  --alert-demo      list "Alert Demo Release" (USD, High) on both calendars at the first
                    quarter hour six minutes or more ahead (pages of the live date only)
  --help            show this text

Each request is logged on standard error (status, page address, size), never its key.
SIGINT or SIGTERM stops the server.
)";
}

} // namespace tidewell::substitute
