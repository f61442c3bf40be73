#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace tidewell::window {

// Shows desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus connection: the session bus unless told another.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr const char* SERVICE = "org.freedesktop.Notifications";
    static constexpr const char* PATH = "/org/freedesktop/Notifications";
    static constexpr const char* INTERFACE = "org.freedesktop.Notifications";
    static constexpr const char* APP_NAME = "Tidewell";

    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(QDBusConnection connection, QObject* parent = nullptr);

    // Whether the bus is there and a service owns the notification name or the bus can start
    // one for it. Asks the bus, waiting for its answer.
    bool available() const;

    // Sends the notification without waiting; shown() or failed() tells how it went.
    void notify(const QString& summary, const QString& body);

signals:
    // The service took the notification and gave it this id.
    void shown(quint32 id);
    // The notification could not be sent or the service refused it; the bus's error text.
    void failed(const QString& reason);

private:
    QDBusConnection connection_;
};

} // namespace tidewell::window
