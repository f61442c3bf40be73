#pragma once

#include <chrono>
#include <optional>

namespace base::clock {

// The one place where the machine's local date and time are read. Everything that needs
// "today" or "now" asks here, so tests can pin the moment and stay deterministic.
std::chrono::local_seconds local_now();

// The current instant. A pinned local moment is read as the machine's local time.
std::chrono::sys_seconds utc_now();

// The local calendar date of local_now().
std::chrono::year_month_day local_today();

// Pins local_now() to the given moment; std::nullopt returns to the real clock.
void set_fixed_time(std::optional<std::chrono::local_seconds> moment);

// Pins the clock for the lifetime of the guard (tests).
class ScopedFixedTime {
public:
    explicit ScopedFixedTime(std::chrono::local_seconds moment) { set_fixed_time(moment); }
    explicit ScopedFixedTime(std::chrono::year_month_day day)
        : ScopedFixedTime(std::chrono::local_days{day} + std::chrono::hours{12}) {}
    ~ScopedFixedTime() { set_fixed_time(std::nullopt); }
    ScopedFixedTime(const ScopedFixedTime&) = delete;
    ScopedFixedTime& operator=(const ScopedFixedTime&) = delete;
};

} // namespace base::clock
