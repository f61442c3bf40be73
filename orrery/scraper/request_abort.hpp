#pragma once

#include <stop_token>

// Abandoning scraping-service requests from another thread. The clients' calls keep their
// signatures: a caller that may abandon its work installs an AbortOn on the thread that makes
// the calls.
namespace orrery::scraper {

// The description of a request given up through an AbortOn ("An error occurred: " and this).
inline constexpr const char* abandoned_description = "the request was cancelled";

// While it lives, requests sent from this thread end soon after `token` is asked to stop: one
// not yet sent is never sent, one under way is dropped from libcurl's progress callback. Either
// fails the way a transport error does, with abandoned_description. Scopes nest; the innermost
// one counts.
class AbortOn {
public:
    explicit AbortOn(std::stop_token token);
    ~AbortOn();
    AbortOn(const AbortOn&) = delete;
    AbortOn& operator=(const AbortOn&) = delete;

private:
    std::stop_token previous_;
};

// The token of the innermost AbortOn of this thread; one that never stops when there is none.
const std::stop_token& abort_token();

} // namespace orrery::scraper
