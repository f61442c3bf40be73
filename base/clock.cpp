/*
 * Gives the local time, the current instant and today's date, either from the machine's clock or
 * from one pinned local moment. The pinned moment is shared by all threads, so it is read and
 * written under a mutex.
 */
#include "base/clock.hpp"

#include <ctime>
#include <mutex>

namespace base::clock {
namespace {

std::mutex clock_mutex;
std::optional<std::chrono::local_seconds> fixed_time;

std::chrono::local_seconds read_machine_clock() {
    using namespace std::chrono;
    const std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads do not share a result. Its years count
    // from 1900 and months from 0: 124 and 0 mean January 2024.
    localtime_r(&now, &local);
    const year_month_day day{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                             std::chrono::day{unsigned(local.tm_mday)}};
    return local_days{day} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

} // namespace

std::chrono::local_seconds local_now() {
    {
        std::lock_guard lock(clock_mutex);
        if (fixed_time) {
            return *fixed_time;
        }
    }
    return read_machine_clock();
}

std::chrono::sys_seconds utc_now() {
    using namespace std::chrono;
    std::optional<local_seconds> pinned;
    {
        // Copied out so that the conversion below runs without the lock.
        std::lock_guard lock(clock_mutex);
        pinned = fixed_time;
    }
    if (!pinned) {
        return floor<seconds>(system_clock::now());
    }
    const year_month_day day{floor<days>(*pinned)};
    const hh_mm_ss time{*pinned - floor<days>(*pinned)};
    std::tm local{};
    local.tm_year = static_cast<int>(day.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
    local.tm_hour = static_cast<int>(time.hours().count());
    local.tm_min = static_cast<int>(time.minutes().count());
    local.tm_sec = static_cast<int>(time.seconds().count());
    // A negative value lets mktime work out whether daylight saving applies; 0 would put summer
    // moments an hour off in zones that use it.
    local.tm_isdst = -1;
    return sys_seconds{seconds{std::mktime(&local)}};
}

std::chrono::year_month_day local_today() {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(local_now())};
}

void set_fixed_time(std::optional<std::chrono::local_seconds> moment) {
    std::lock_guard lock(clock_mutex);
    fixed_time = moment;
}

} // namespace base::clock
