/*
 * Sorts a failed page into a failure kind and marks the one kind that points at the key; message
 * and status pass through unchanged.
 */
#include "app/core/fetch/fetch_failure.hpp"

#include <utility>

namespace tidewell {

FetchFailure page_failure(orrery::scraper::Trouble trouble, std::string line,
                          std::optional<int> status) {
    using orrery::scraper::Trouble;
    FailureKind kind = FailureKind::bad_page;
    switch (trouble) {
    case Trouble::status:
        // An absent status equals neither number, so it counts as service_status; 403 gives
        // key_refused and 500 gives service_status.
        kind =
            status == 401 || status == 403 ? FailureKind::key_refused : FailureKind::service_status;
        break;
    case Trouble::transport:
        kind = FailureKind::transport;
        break;
    case Trouble::too_large:
        kind = FailureKind::too_large;
        break;
    case Trouble::unreadable:
    case Trouble::none:
        kind = FailureKind::bad_page;
        break;
    }
    return {kind, std::move(line), status};
}

bool blames_the_key(const FetchFailure& failure) {
    return failure.kind == FailureKind::key_refused;
}

} // namespace tidewell
