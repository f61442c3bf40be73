#include "scraper_substitute/alert_demo.hpp"

#include "sample_pages/page_zone.hpp"
#include "sample_pages/sample_releases.hpp"

namespace tidewell::substitute {

sample::OneOffRelease alert_demo(std::chrono::sys_seconds now) {
    using namespace std::chrono;
    // The first quarter hour at least ALERT_DEMO_AHEAD away: pages served a few minutes apart
    // show the same moment.
    constexpr minutes quarter{15};
    const minutes earliest = ceil<minutes>(now + ALERT_DEMO_AHEAD).time_since_epoch();
    const sys_seconds release{(earliest + quarter - minutes{1}) / quarter * quarter};
    const local_seconds local = sample::local_time_in(sample::sample_zone, release);
    const local_days day = floor<days>(local);
    return {year_month_day{day},
            sample::Release{"USD", "United States dollar", "United States", "US", ALERT_DEMO_TITLE,
                            sample::MonthlyDay{1}, sample::TimeKind::at_time,
                            duration_cast<minutes>(local - day), sample::Impact::high, nullptr}};
}

} // namespace tidewell::substitute
