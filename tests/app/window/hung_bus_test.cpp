// The window on a session bus that takes the connection and never answers: it shows at once,
// and alerts show inside it while the bus keeps quiet. A program of its own, since the session
// bus connection is made once per process.
#include "app/core/alerts/alert_ledger.hpp"
#include "app/window/alerts/alert_banner.hpp"
#include "app/window/alerts/alert_center.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "restartable_window.hpp"
#include "support/hung_bus.hpp"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace tidewell::test {
namespace {

TEST(HungSessionBus, TheWindowShowsAtOnceAndAlertsShowInIt) {
    std::optional<HungBus> bus(std::in_place);
    Restartable app;
    write_text(app.settings_path.parent_path() / "preferences.ini",
               "[alerts]\nwatched=FX Street|USD|Nonfarm Payrolls\n");
    std::optional<base::clock::ScopedFixedTime> pinned(
        local_seconds{utc(18, 0).time_since_epoch()});
    EventRow payrolls = zoned("14:30", "Nonfarm Payrolls", "", "America/New_York"); // 18:30 UTC
    window::write_fetch_cache(app.cache_path,
                              CachedFetch{{"FX Street", "Today", {}, {}}, utc(18, 0), {payrolls}});

    QElapsedTimer clock;
    clock.start();
    // No bus named: the session bus, which is the hung one.
    app.window =
        std::make_unique<TidewellApp>("", WindowSetup{app.service.endpoints(), app.settings_path});
    TidewellApp& window = *app.window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(window.alerts->center->bus_answered());

    pinned.emplace(local_seconds{utc(18, 25).time_since_epoch()});
    window.scheduler->tick();
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_TRUE(window.alerts->banner->isVisible());
    EXPECT_EQ(
        window.alerts->banner->text->text().toStdString().rfind("USD Nonfarm Payrolls in 5 min", 0),
        0U)
        << window.alerts->banner->text->text().toStdString();
    EXPECT_EQ(
        read_alert_ledger(app.settings_path.parent_path() / "shown_alerts.json").shown().size(),
        1U);

    // Once the socket is gone the bus answers at last, and the thread that asked it ends.
    bus.reset();
    EXPECT_TRUE(wait_until([&] { return window.alerts->center->bus_answered(); }));
    EXPECT_FALSE(window.alerts->center->notifications_available());
    app.window.reset();
}

} // namespace
} // namespace tidewell::test
