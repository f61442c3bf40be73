/*
 * Works out the complete answer to one scrape request from plain values, with no network code, so
 * the server merely copies the result into its response. Checks run in a fixed order: forced
 * status, key, JSON body, page address, then the page itself, and the first that fails decides the
 * status. The markup comes from a recorded file when a replay folder is set and from the sample
 * generators otherwise; widget pages are wrapped in JSON at the end.
 */
#include "scraper_substitute/scrape_answer.hpp"

#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/page_addresses.hpp"
#include "sample_pages/page_zone.hpp"
#include "sample_pages/widget_page.hpp"
#include "scraper_substitute/addressed_page.hpp"
#include "scraper_substitute/replay_files.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tidewell::substitute {

namespace {

using nlohmann::json;

constexpr const char* json_type = "application/json";
constexpr const char* html_type = "text/html; charset=utf-8";

ScrapeAnswer refusal(int status, std::string message, std::string page_url = {}) {
    // The message is copied here because it is needed twice: in the JSON the client gets and,
    // moved in the next line, as the log note.
    json body{{"error", message}};
    return {status, body.dump(), json_type, std::move(page_url), std::move(message)};
}

// No value means the file could not be opened. An empty file gives an empty string, which is
// served as a page with status 200. Binary mode keeps line endings as recorded.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

std::optional<std::string> generated_page(const AddressedPage& page,
                                          std::chrono::year_month_day today,
                                          std::span<const sample::OneOffRelease> one_off) {
    if (page.site == Site::calendar_site) {
        const auto days = sample::calendar_site_days(page.path_and_query, today);
        return days ? std::optional{sample::calendar_site_page(*days, today, one_off)}
                    : std::nullopt;
    }
    const auto request = sample::widget_page_request(page.path_and_query, today);
    return request
               ? std::optional{sample::widget_page(request->days, today, request->with_volatility,
                                                   sample::widget_page_zone(page.path_and_query),
                                                   one_off)}
               : std::nullopt;
}

} // namespace

std::string widget_answer_body(const std::string& page) {
    // dump() throws on invalid UTF-8 by default, and a recorded file can hold any bytes; with this
    // handler bad sequences become U+FFFD instead.
    const auto replace = json::error_handler_t::replace;
    const json inner{{"content", page}};
    // The inner object is dumped to text first, so quotes in the page are escaped twice and a
    // client has to parse twice: the outer object, then its "content" string.
    const json outer{{"content", inner.dump(-1, ' ', false, replace)}};
    return outer.dump(-1, ' ', false, replace);
}

ScrapeAnswer answer_scrape_request(const SubstituteConfig& config,
                                   std::optional<std::string_view> authorization,
                                   std::string_view request_body, std::chrono::year_month_day today,
                                   std::span<const sample::OneOffRelease> one_off) {
    // Comes before the key check, so a forced status is returned even for a missing key or a
    // malformed body.
    if (config.forced_status) {
        return {*config.forced_status, "", "text/plain", "", "forced status"};
    }
    // An absent header compares unequal to any text, so it is refused like a wrong key. The whole
    // value must match, including the case of "Bearer" and the single space.
    if (authorization != "Bearer " + config.api_key) {
        return refusal(401, "Invalid or missing API key");
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an object
    // and so ends in the 400 below.
    const json body = json::parse(request_body, nullptr, false);
    if (!body.is_object() || !body.contains("url") || !body["url"].is_string()) {
        return refusal(400, "The request body needs a JSON object with a \"url\" text");
    }
    const std::string page_url = body["url"].get<std::string>();
    // The result's path_and_query is a view into page_url, so that string has to outlive it.
    const auto page = addressed_page(config, page_url);
    if (!page) {
        return refusal(404, "Unknown page address", page_url);
    }

    std::optional<std::string> markup;
    if (config.replay_dir) {
        // The file name can be dereferenced unchecked: it has no value only for an address of
        // neither base, and that case returned 404 above.
        const auto file = *config.replay_dir / *replay_file_name(config, page_url);
        markup = read_whole_file(file);
        if (!markup) {
            return refusal(404, "No recorded page " + file.string(), page_url);
        }
    } else {
        markup = generated_page(*page, today, one_off);
        if (!markup) {
            return refusal(404, "No such calendar page", page_url);
        }
    }

    if (page->site == Site::calendar_site) {
        return {200, std::move(*markup), html_type, page_url, ""};
    }
    return {200, widget_answer_body(*markup), json_type, page_url, ""};
}

} // namespace tidewell::substitute
