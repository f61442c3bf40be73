/*
 * Turns a page address into the relative path of its recorded file, without touching the disk. The
 * address is first matched to a site; a calendar address then becomes the file name as a whole,
 * while a widget address contributes just its view and, for a range, its two dates.
 */
#include "scraper_substitute/replay_files.hpp"

#include "scraper_substitute/addressed_page.hpp"

#include <cctype>
#include <string>

namespace tidewell::substitute {

namespace {

std::string file_safe(std::string_view text) {
    std::string safe;
    for (const char c : text) {
        // The cast matters because isalnum is undefined for negative char values. Slashes become
        // "_", so an address adds no folder levels.
        const bool kept =
            std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '=';
        safe += kept ? c : '_';
    }
    return safe;
}

// The value of `name` in a query such as "a=1&view=day&b=2"; empty when absent.
std::string_view parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        // The size test guards the index, and the "=" test keeps "viewer=x" from matching "view".
        // The first match wins, and values are not percent-decoded.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return {};
}

} // namespace

std::optional<std::filesystem::path> replay_file_name(const SubstituteConfig& config,
                                                      std::string_view page_url) {
    const auto page = addressed_page(config, page_url);
    if (!page) {
        return std::nullopt;
    }
    auto rest = page->path_and_query;
    if (page->site == Site::calendar_site) {
        if (rest.starts_with('/')) {
            rest.remove_prefix(1);
        }
        return std::filesystem::path("calendar-site") / (file_safe(rest) + ".html");
    }
    const auto question = rest.find('?');
    const auto query =
        question == std::string_view::npos ? std::string_view{} : rest.substr(question + 1);
    const auto view = parameter(query, "view");
    std::string name = file_safe(view);
    // For example, "view=range&start=20260105&end=20260111" gives "range-20260105-20260111.html";
    // other parameters, such as the time zone, don't affect the name.
    if (view == "range") {
        name +=
            "-" + file_safe(parameter(query, "start")) + "-" + file_safe(parameter(query, "end"));
    }
    return std::filesystem::path("widget") / (name + ".html");
}

} // namespace tidewell::substitute
