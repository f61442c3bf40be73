/*
 * Keeps one current stop token per thread; AbortOn swaps its own in and puts the previous one
 * back, so nested scopes must end in reverse order.
 */
#include "orrery/scraper/request_abort.hpp"

#include <utility>

namespace orrery::scraper {
namespace {

thread_local std::stop_token current_token;

} // namespace

AbortOn::AbortOn(std::stop_token token)
    : previous_(std::exchange(current_token, std::move(token))) {}

AbortOn::~AbortOn() {
    current_token = std::move(previous_);
}

const std::stop_token& abort_token() {
    return current_token;
}

} // namespace orrery::scraper
