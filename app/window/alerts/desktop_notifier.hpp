#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tidewell::window {

// Shows desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus connection: the session bus unless told another.
//
// Nothing here waits for the bus on the caller's thread: connecting and asking whether the
// service is there happen on a thread of their own (a bus that accepts and never answers keeps
// only that thread), and a notification that gets no answer within NOTIFY_TIMEOUT_MS fails.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr const char* SERVICE = "org.freedesktop.Notifications";
    static constexpr const char* PATH = "/org/freedesktop/Notifications";
    static constexpr const char* INTERFACE = "org.freedesktop.Notifications";
    static constexpr const char* APP_NAME = "Tidewell";
    static constexpr int NOTIFY_TIMEOUT_MS = 3000;
    // How long the service check waits for each answer of a connected bus.
    static constexpr int CHECK_TIMEOUT_MS = 3000;

    enum class State {
        asking,      // the bus has not answered yet
        available,   // a service owns the name, or the bus can start one for it
        unavailable, // no bus, or no service
    };

    // Connects to the bus at `bus_address`, or to the session bus when there is none.
    explicit DesktopNotifier(std::optional<QString> bus_address, QObject* parent = nullptr);
    // Uses a connection made already.
    explicit DesktopNotifier(QDBusConnection connection, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // The checks of the bus still waiting for it, in the whole process: a program that ends
    // with one running leaves without waiting for the bus.
    static int checks_running();

    State state() const { return state_; }
    bool available() const { return state_ == State::available; }

    // Called with the error text when the notification could not be shown, nothing when the
    // service took it.
    using Done = std::function<void(std::optional<QString> error)>;

    // Sends the notification without waiting; `done`, shown() or failed() tells how it went. A
    // failure makes the notifier ask the bus again.
    void notify(const QString& summary, const QString& body, Done done = {});

signals:
    // The bus answered the check: whether notifications can be shown.
    void answered(bool available);
    // The service took the notification and gave it this id.
    void shown(quint32 id);
    // The notification could not be sent, the service refused it or never answered.
    void failed(const QString& reason);

private:
    struct Relay;

    void check();
    void take_answer(bool available);

    std::function<QDBusConnection()> connect_;
    std::optional<QDBusConnection> connection_; // once the check found the bus
    std::shared_ptr<Relay> relay_;
    State state_ = State::asking;
};

} // namespace tidewell::window
