#include "orrery/scraper/scraper.hpp"

#include "base/console.hpp"
#include "base/error_text.hpp"
#include "orrery/scraper/request_abort.hpp"

#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orrery::scraper {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view status_failure = "Error fetching HTML content: ";

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The body as it arrives, up to max_answer_bytes.
struct BodySink {
    std::string body;
    bool too_large = false;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
    auto& sink = *static_cast<BodySink*>(target);
    const std::size_t length = size * count;
    if (length > max_answer_bytes - sink.body.size()) {
        sink.too_large = true;
        return CURL_WRITEFUNC_ERROR; // stops the transfer
    }
    sink.body.append(data, length);
    return length;
}

// Never let the key reach a console line, whatever a library put into its message.
std::string without_secrets(std::string message, const Headers& headers) {
    for (const auto& [name, value] : headers) {
        const std::string::size_type space = value.find(' ');
        const std::string secret = space == std::string::npos ? value : value.substr(space + 1);
        if (secret.empty()) {
            continue;
        }
        for (auto pos = message.find(secret); pos != std::string::npos;
             pos = message.find(secret, pos)) {
            message.replace(pos, secret.size(), "***");
            pos += 3;
        }
    }
    return message;
}

// An answer or a page past the limits above.
struct TooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Response {
    long status = 0;
    std::string body;
};

// The header line for one entry of the map. libcurl ends a line at a line break or NUL, so such
// a value would send a cut value and pass the rest on as a header of its own; those entries are
// refused.
std::string header_line(const std::string& name, const std::string& value) {
    if (name.empty() ||
        name.find_first_of(std::string_view(":\r\n\0 \t", 6)) != std::string::npos) {
        throw std::runtime_error(
            "a request header name is empty or holds a colon, a blank or a line break");
    }
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        throw std::runtime_error("the value of the request header " + name +
                                 " holds a line break or a NUL character");
    }
    return name + ": " + value;
}

// libcurl's progress callback: a non-zero answer drops the transfer.
int abort_when_stopped(void* token, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0;
}

// Sends the request; throws std::runtime_error with a description on transport failure.
Response post(const Request& request) {
    if (request.service_base.empty()) {
        throw std::runtime_error("the scraping service address is not configured");
    }
    // libcurl takes 0 as "no limit" and ignores a negative one: either would let a request
    // wait without end.
    if (request.timeout_seconds <= 0) {
        throw std::runtime_error("the time limit must be a positive number of seconds, not " +
                                 std::to_string(request.timeout_seconds));
    }
    const std::stop_token abort = abort_token();
    if (abort.stop_requested()) {
        throw std::runtime_error(abandoned_description);
    }
    std::vector<std::string> header_lines{"Content-Type: application/json"};
    for (const auto& [name, value] : request.headers) {
        header_lines.push_back(header_line(name, value));
    }
    ensure_curl_initialised();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        throw std::runtime_error("could not start an HTTP request");
    }
    const std::string address = request.service_base + "/api/scraper/get/";
    const std::string body = request_body(request);

    std::unique_ptr<curl_slist, SlistDeleter> header_list;
    auto add_header = [&](const std::string& line) {
        curl_slist* extended = curl_slist_append(header_list.get(), line.c_str());
        if (extended == nullptr) {
            throw std::runtime_error("out of memory for request headers");
        }
        header_list.release();
        header_list.reset(extended);
    };
    for (const std::string& line : header_lines) {
        add_header(line);
    }

    BodySink sink;
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.timeout_seconds));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    // Not brotli: at its default effort a service spends seconds compressing a 2 MB page,
    // while gzip shrinks it about as much for a few milliseconds.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abort_when_stopped);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_ABORTED_BY_CALLBACK && abort.stop_requested()) {
        throw std::runtime_error(abandoned_description);
    }
    if (sink.too_large) {
        throw TooLarge("the service's answer is larger than " +
                       std::to_string(max_answer_bytes / (1024 * 1024)) +
                       " MB; the transfer was stopped");
    }
    if (result != CURLE_OK) {
        throw std::runtime_error(error_buffer[0] != '\0' ? std::string(error_buffer)
                                                         : curl_easy_strerror(result));
    }
    Response response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return response;
}

// Start tags in the markup, counted as "<" followed by a letter (a bound, not an exact count).
std::size_t start_tags(std::string_view markup) {
    std::size_t count = 0;
    for (std::size_t at = markup.find('<'); at != std::string_view::npos;
         at = markup.find('<', at + 1)) {
        if (at + 1 < markup.size() && std::isalpha(static_cast<unsigned char>(markup[at + 1]))) {
            ++count;
        }
    }
    return count;
}

// Reads a JSON object's "content" member as its JSON arrives, passing over every other member
// without keeping it, and fails as soon as the nesting passes max_answer_depth.
class ContentReader {
public:
    explicit ContentReader(std::string_view what)
        : what_(what) {}

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(Json::number_integer_t) { return scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(); }
    bool binary(Json::binary_t&) { return scalar(); }
    bool string(Json::string_t& value) {
        if (at_content()) {
            content_ = std::move(value);
            content_is_text_ = true;
        }
        return scalar();
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(Json::string_t& name) {
        in_content_ = depth_ == 1 && name == "content";
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

    // The member's text, or nothing when the object has no such member.
    std::optional<std::string> take() {
        if (!root_is_object_) {
            throw std::runtime_error("the " + what_ + " is not a JSON object");
        }
        if (!has_content_) {
            return std::nullopt;
        }
        if (!content_is_text_) {
            throw std::runtime_error("the " + what_ + "'s content is not text");
        }
        return std::move(content_);
    }

private:
    // Whether the value arriving is the root object's "content" member (the last one counts).
    bool at_content() {
        if (depth_ != 1 || !in_content_) {
            return false;
        }
        in_content_ = false;
        has_content_ = true;
        content_is_text_ = false;
        content_.clear();
        return true;
    }

    bool scalar() {
        (void)at_content();
        return true;
    }

    bool open(bool object) {
        if (depth_ == 0) {
            root_is_object_ = object;
        }
        (void)at_content();
        if (depth_ >= max_answer_depth) {
            throw std::runtime_error("the " + what_ + " holds JSON nested deeper than " +
                                     std::to_string(max_answer_depth) + " levels");
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    std::string what_;
    std::size_t depth_ = 0;
    bool root_is_object_ = false;
    bool in_content_ = false;
    bool has_content_ = false;
    bool content_is_text_ = false;
    std::string content_;
};

// The "content" member of the JSON object `text`, the `what` of the error descriptions.
std::optional<std::string> read_content_member(std::string_view text, std::string_view what) {
    ContentReader reader(what);
    Json::sax_parse(text.begin(), text.end(), &reader);
    return reader.take();
}

template <typename Reader>
Page fetch_with(const Request& request, Reader&& read) {
    Page page;
    // What a failure thrown from here on means: no answer until one arrived, then an answer
    // that could not be read.
    Trouble thrown = Trouble::transport;
    try {
        Response response = post(request);
        thrown = Trouble::unreadable;
        if (response.status != 200) {
            page.http_status = static_cast<int>(response.status);
            page.failure = std::string(status_failure) + std::to_string(response.status);
            page.trouble = Trouble::status;
        } else {
            page.text = read(std::move(response.body));
            if (start_tags(page.text) > max_page_elements) {
                throw TooLarge("the page holds more than " + std::to_string(max_page_elements) +
                               " elements; it was not read");
            }
        }
    } catch (const nlohmann::json::exception& error) {
        page.text.clear();
        page.failure =
            "An error occurred: the answer is not valid JSON: " +
            without_secrets(base::error_text::describe_json_error(error), request.headers);
        page.trouble = Trouble::unreadable;
    } catch (const TooLarge& error) {
        page.text.clear();
        page.failure = "An error occurred: " +
                       without_secrets(base::error_text::bounded(error.what()), request.headers);
        page.trouble = Trouble::too_large;
    } catch (const std::exception& error) {
        page.text.clear();
        page.failure = "An error occurred: " +
                       without_secrets(base::error_text::bounded(error.what()), request.headers);
        page.trouble = thrown;
    }
    if (!page.failure.empty()) {
        base::console::write_line(page.failure);
    }
    return page;
}

} // namespace

std::string request_body(const Request& request) {
    // Written the way common HTTP clients write a JSON body: ", " and ": " separators and
    // non-ASCII characters as \u escapes.
    auto quoted = [](const std::string& value) {
        return Json(value).dump(-1, ' ', true, Json::error_handler_t::replace);
    };
    return "{\"url\": " + quoted(request.page_url) +
           ", \"timeout\": " + std::to_string(request.timeout_seconds) +
           ", \"tag\": " + quoted(request.tag) + ", \"use_persistent\": true}";
}

std::string read_widget_content(const std::string& body) {
    // Each text is moved out of the reader that holds it, so a large answer is held a few
    // times over at most, not once per step.
    std::string widget_text = read_content_member(body, "service answer").value_or("{}");
    std::optional<std::string> page = read_content_member(widget_text, "widget answer");
    return page ? std::move(*page) : std::string();
}

namespace {

// The same reading of a body it may let go: each text goes as soon as the next is read from it,
// so no more than two are held at once.
std::string read_owned_widget_content(std::string body) {
    std::string widget_text = read_content_member(body, "service answer").value_or("{}");
    std::string().swap(body);
    std::optional<std::string> page = read_content_member(widget_text, "widget answer");
    return page ? std::move(*page) : std::string();
}

} // namespace

Page fetch_markup(const Request& request) {
    return fetch_with(request, [](std::string body) { return body; });
}

Page fetch_widget_content(const Request& request) {
    return fetch_with(request,
                      [](std::string body) { return read_owned_widget_content(std::move(body)); });
}

} // namespace orrery::scraper
