// Renders the main window offscreen with a week of events loaded (fetched through the real
// calendar-site client from a local stand-in serving a sample page) and saves it as a PNG.
// Argument: the output path.
#include "base/clock.hpp"
#include "sample_pages/calendar_site_page.hpp"
#include "window_fixture.hpp"

#include <QPixmap>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace tidewell::test;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    using namespace std::chrono;
    const year_month_day today{year{2026}, month{3}, day{10}};
    base::clock::ScopedFixedTime pinned{local_days{today} + hours{9}};
    WindowUnderTest under_test("demo-key");
    // The sample calendar-site week: impact levels, better and worse actuals, a stated zone.
    const year_month_day monday{year{2026}, month{3}, day{9}};
    under_test.service.set_site_page(tidewell::sample::calendar_site_page(
        {monday, year_month_day{sys_days{monday} + days{4}}}, today));
    auto& window = *under_test.window;
    drive(window).preset_source("Forex Factory");
    drive(window).preset_time_frame("This week");
    under_test.fetch_and_wait();
    window.show();
    QTest::qWait(200);
    const QPixmap picture = window.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
