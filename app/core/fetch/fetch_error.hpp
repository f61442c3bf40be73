#pragma once

#include "app/core/fetch/fetch_failure.hpp"

#include <stdexcept>
#include <utility>

namespace tidewell {

// A refused or failed fetch, thrown; what() is the failure's message.
class FetchError : public std::runtime_error {
public:
    explicit FetchError(FetchFailure failure)
        : std::runtime_error(failure.message)
        , failure_(std::move(failure)) {}

    const FetchFailure& failure() const { return failure_; }

private:
    FetchFailure failure_;
};

// A fetch given up because its caller asked it to stop; nobody shows its outcome.
class FetchCancelled : public FetchError {
public:
    FetchCancelled()
        : FetchError({FailureKind::cancelled, "the fetch was cancelled", std::nullopt}) {}
};

} // namespace tidewell
