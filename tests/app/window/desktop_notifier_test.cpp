// Desktop notifications over D-Bus, delivered to a recording stand-in on a private bus.
#include "app/window/alerts/desktop_notifier.hpp"
#include "support/notification_service.hpp"
#include "support/session_bus.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tidewell::window {
namespace {

// Runs a DesktopNotifier against a recording notification service on a message bus that the
// fixture sets up, and checks both what reaches the service and how success, refusal, silence and
// absence come back. The fixture owns the bus and the notifier's connection; tests that need a
// service open a second connection under another name. Each test first waits for the notifier's
// check of the bus, then sends, then runs the event loop until a signal or callback arrives. The
// loop needs the one application object returned here.
QCoreApplication& qt_application() {
    // QCoreApplication keeps references to argc and argv rather than copies, so all three are
    // static and outlive the call.
    static int argc = 1;
    static char name[] = "desktop_notifier_test";
    static char* argv[] = {name, nullptr};
    // The first call creates the application and later calls return the same one, since Qt allows
    // a single instance per process.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    return *application;
}

// A named connection to a bus, closed when it goes.
class BusConnection {
public:
    // Qt files connections under their name for the whole process, so two that are open together
    // need different names, here "notifier" and "notification-service".
    BusConnection(const std::string& address, const QString& name)
        : name_(name)
        , connection_(QDBusConnection::connectToBus(QString::fromStdString(address), name)) {}
    // This gives up the name only; the connection closes when the last QDBusConnection that refers
    // to it is gone, which for connection_ is just after this body.
    ~BusConnection() { QDBusConnection::disconnectFromBus(name_); }
    // A copy would disconnect the same name a second time, perhaps after it had been taken again.
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // The reference is valid only while this object lives; the case table of the unavailable test
    // relies on that.
    const QDBusConnection& get() const { return connection_; }

private:
    QString name_;
    QDBusConnection connection_;
};

// Whether the notifier's check of the bus answered within ten seconds.
bool answered(const DesktopNotifier& notifier) {
    // qWaitFor keeps processing events between checks, which lets the reply arrive, and returns
    // false when the time is up.
    return QTest::qWaitFor([&] { return notifier.state() != DesktopNotifier::State::asking; },
                           10'000);
}

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { qt_application(); }

    // Declared before client because client reads the address from it; destruction runs the other
    // way, so the client lets go before the bus does.
    test::SessionBus bus;
    BusConnection client{bus.address(), "notifier"};
};

TEST_F(DesktopNotifierTest, DeliversNotifyToTheService) {
    ASSERT_TRUE(client.get().isConnected());
    BusConnection service_side(bus.address(), "notification-service");
    test::NotificationService service(service_side.get());
    DesktopNotifier notifier(client.get());
    ASSERT_TRUE(answered(notifier));
    ASSERT_TRUE(notifier.available());

    // The spies are attached before notify, so no emission can be missed.
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    notifier.notify("USD Non-Farm Employment Change in 5 min",
                    "Consensus 160K, previous 150K. High impact.");
    notifier.notify("USD Non-Farm Employment Change", "256K, consensus 160K: better");
    // Waiting for two shown signals also means that both calls have reached the service, so
    // received() can be read straight after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 10'000));
    EXPECT_TRUE(failed.isEmpty());
    // The signal's argument is the number the service gave the notification: 1 for the first and 2
    // for the second, in the order they were sent.
    EXPECT_EQ(shown.at(0).at(0).toUInt(), 1U);
    EXPECT_EQ(shown.at(1).at(0).toUInt(), 2U);

    ASSERT_EQ(service.received().size(), 2U);
    const test::ReceivedNotification& first = service.received()[0];
    EXPECT_EQ(first.app_name, "Tidewell");
    // Zero asks for a new notification instead of replacing an earlier one, and the timeout of -1
    // below leaves the duration to the service.
    EXPECT_EQ(first.replaces_id, 0U);
    EXPECT_EQ(first.app_icon, "");
    EXPECT_EQ(first.summary, "USD Non-Farm Employment Change in 5 min");
    EXPECT_EQ(first.body, "Consensus 160K, previous 150K. High impact.");
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_TRUE(first.hints.isEmpty());
    EXPECT_EQ(first.expire_timeout, -1);
    EXPECT_EQ(service.received()[1].summary, "USD Non-Farm Employment Change");
    EXPECT_EQ(service.received()[1].body, "256K, consensus 160K: better");
}

TEST_F(DesktopNotifierTest, WithoutTheServiceItIsUnavailableAndNotifyFails) {
    // Nothing listens at this path, so the connection is never established; the notifier has to
    // cope with that as well as with a live bus that has no service.
    BusConnection nowhere("unix:path=/nonexistent/tidewell-bus", "nowhere");
    struct Case {
        const char* name;
        // A borrowed reference: the fixture and the test body hold the connections, and both
        // outlast the loop.
        const QDBusConnection& connection;
    };
    const std::vector<Case> cases = {
        {"a bus without the service", client.get()},
        {"no bus", nowhere.get()},
    };
    for (const Case& c : cases) {
        DesktopNotifier notifier(c.connection);
        ASSERT_TRUE(answered(notifier)) << c.name;
        EXPECT_FALSE(notifier.available()) << c.name;
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        QSignalSpy failed(&notifier, &DesktopNotifier::failed);
        notifier.notify("summary", "body");
        // Once the failure has arrived the outcome is settled, so an empty shown list below is not
        // just an answer that is still on its way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10'000)) << c.name;
        EXPECT_TRUE(shown.isEmpty()) << c.name;
    }
}

TEST_F(DesktopNotifierTest, ServiceThatLeavesMakesItUnavailableAtTheNextNotification) {
    // Optional, so that the notifier can be built while the service is there and still outlive the
    // block that holds it.
    std::optional<DesktopNotifier> notifier;
    {
        // At the end of the block the service goes first and its connection second. The bus and
        // the client stay up, so the later failure comes from the missing service alone.
        BusConnection service_side(bus.address(), "notification-service");
        test::NotificationService service(service_side.get());
        notifier.emplace(client.get());
        ASSERT_TRUE(answered(*notifier));
        EXPECT_TRUE(notifier->available());
    }
    QSignalSpy failed(&*notifier, &DesktopNotifier::failed);
    notifier->notify("summary", "body");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10'000));
    // The state is waited for separately, so the test does not depend on whether it changes before
    // or after the failed signal.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return notifier->state() == DesktopNotifier::State::unavailable; }, 10'000));
}

TEST_F(DesktopNotifierTest, AServiceThatRefusesOrNeverAnswersFailsTheNotificationInTime) {
    BusConnection service_side(bus.address(), "notification-service");
    test::NotificationService service(service_side.get());
    struct Case {
        const char* name;
        test::NotificationService::Answer answer;
    };
    const std::vector<Case> cases = {
        {"refuses", test::NotificationService::Answer::error},
        {"never answers", test::NotificationService::Answer::never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, as both share one service.
        service.answer_with(c.answer);
        DesktopNotifier notifier(client.get());
        ASSERT_TRUE(answered(notifier));
        // Available in both cases: the check of the bus does not depend on how the service answers
        // a notification.
        ASSERT_TRUE(notifier.available());
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        // Two levels tell three results apart: outer empty, the callback has not run; inner empty,
        // it ran without an error; inner filled, it ran with an error text.
        std::optional<std::optional<QString>> outcome;
        QElapsedTimer clock;
        clock.start();
        notifier.notify("summary", "body", [&](std::optional<QString> error) { outcome = error; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10'000));
        // Two seconds of slack on top of the notifier's own timeout. The silent case can only end
        // through that timeout, so this shows that it is applied.
        EXPECT_LT(clock.elapsed(), DesktopNotifier::NOTIFY_TIMEOUT_MS + 2000);
        ASSERT_TRUE(outcome->has_value());
        EXPECT_FALSE((*outcome)->isEmpty());
        EXPECT_TRUE(shown.isEmpty());
    }
}

} // namespace
} // namespace tidewell::window
