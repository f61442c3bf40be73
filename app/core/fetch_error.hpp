#pragma once

#include <stdexcept>

namespace tidewell {

// A refused or failed fetch; what() is the message shown after "Fetch failed: ".
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fetch given up because its caller asked it to stop; nobody shows its outcome.
class FetchCancelled : public FetchError {
public:
    FetchCancelled()
        : FetchError("the fetch was cancelled") {}
};

} // namespace tidewell
