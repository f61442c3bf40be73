#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The scraping-service request shared by both calendar clients: one POST to
// <service>/api/scraper/get/ naming the page wanted, authorised with the user's key.
namespace orrery::scraper {

using Headers = std::map<std::string, std::string>;

inline constexpr int default_timeout_seconds = 30;
inline constexpr const char* default_tag = "body";

// The largest answer body kept, counted after decoding (gzip or deflate): far above any real
// calendar page. A transfer that passes it is stopped at once and fails.
inline constexpr std::size_t max_answer_bytes = 64 * 1024 * 1024;
// The most start tags a page may hold. The HTML parser takes a few hundred bytes per element, so
// dense markup near the size cap would take gigabytes; no calendar page comes near this.
inline constexpr std::size_t max_page_elements = 500'000;

// The deepest nesting read in the widget's JSON answers, as in the settings file: a real answer
// is two levels deep.
inline constexpr std::size_t max_answer_depth = 32;

struct Request {
    std::string service_base; // scraping-service base address; empty when not configured
    std::string page_url;     // the page the service should fetch
    Headers headers;          // sent as they are ("Authorization": "Bearer <key>")
    int timeout_seconds = default_timeout_seconds;
    std::string tag = default_tag;
};

// What kept a page from arriving: an answer other than 200, no answer (no connection, the time
// limit, an abandoned request), an answer that could not be read, or one past the size limits.
enum class Trouble { none, status, transport, unreadable, too_large };

// The page text of one request. On failure `text` is empty and `failure` holds the console
// line that was written ("Error fetching HTML content: 401", "An error occurred: ...").
struct Page {
    std::string text;
    std::string failure;
    Trouble trouble = Trouble::none;
    // The status of the service's answer when it was other than 200; nothing when the page
    // arrived or no answer was read (a transport failure, an unreadable body).
    std::optional<int> http_status;

    bool ok() const { return failure.empty(); }
};

// The JSON body of a request, members in the order the service documents.
std::string request_body(const Request& request);

// Calendar-site reading: the whole response body is the page markup.
Page fetch_markup(const Request& request);

// Calendar-widget reading: the body's "content" member is JSON text whose own "content"
// member is the page.
Page fetch_widget_content(const Request& request);

// The widget reading applied to a response body that already arrived with status 200: the
// members beside "content" are passed over unkept. Throws std::runtime_error with a description
// when the body cannot be read or nests deeper than max_answer_depth, and the JSON reader's
// exception when it is not JSON.
std::string read_widget_content(const std::string& body);

} // namespace orrery::scraper
