// The clock seam under zones whose date differs from UTC's for part of the day: a pinned local
// moment must give the instant of that zone, and "today" must be the local date, not UTC's.
#include "base/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;

// Sets TZ for the test and puts the previous value back.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(ClockSeam, PinnedLocalMomentsInZonesWhoseDateDiffersFromUtc) {
    struct Case {
        const char* zone;
        local_seconds local;
        sys_seconds utc;
    };
    for (const Case& c : {
             // UTC+14: the local morning is still the previous day in UTC.
             Case{"Pacific/Kiritimati", local_days{2026y / December / 18} + hours{8},
                  sys_days{2026y / December / 17} + hours{18}},
             // UTC-8 in winter: the local evening is already the next day in UTC.
             Case{"America/Los_Angeles", local_days{2026y / December / 17} + hours{20},
                  sys_days{2026y / December / 18} + hours{4}},
             // UTC-7 in summer time.
             Case{"America/Los_Angeles", local_days{2026y / July / 1} + hours{21} + minutes{30},
                  sys_days{2026y / July / 2} + hours{4} + minutes{30}},
         }) {
        const ScopedZone zone(c.zone);
        const base::clock::ScopedFixedTime pinned(c.local);
        EXPECT_EQ(base::clock::utc_now(), c.utc) << c.zone;
        EXPECT_EQ(base::clock::local_today(), year_month_day{floor<days>(c.local)}) << c.zone;
        EXPECT_NE(base::clock::local_today(), year_month_day{floor<days>(c.utc)}) << c.zone;
    }
}

} // namespace
