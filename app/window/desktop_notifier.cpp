/*
 * Sends desktop notifications over D-Bus and reports the outcome by signal: shown with the number
 * the service returned, or failed with a reason. notify() does not wait, and either signal comes
 * from the event loop after it has returned. available() is a separate question that does wait for
 * the bus; notify() does not ask it first.
 */
#include "app/window/desktop_notifier.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tidewell::window {

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection)) {}

bool DesktopNotifier::available() const {
    if (!connection_.isConnected()) {
        return false;
    }
    const QDBusConnectionInterface* bus = connection_.interface();
    if (bus == nullptr) {
        return false;
    }
    // An invalid reply means that the query itself failed; here and below that counts as no.
    const QDBusReply<bool> owned = bus->isServiceRegistered(SERVICE);
    if (owned.isValid() && owned.value()) {
        return true;
    }
    // Many notification daemons run only once the bus starts them for their first message.
    const QDBusReply<QStringList> startable = bus->activatableServiceNames();
    return startable.isValid() && startable.value().contains(SERVICE);
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!connection_.isConnected()) {
        // No call is made at all, so no answer would ever come; fail as a call would, later.
        QString reason = connection_.lastError().message();
        if (reason.isEmpty()) {
            reason = "Not connected to D-Bus";
        }
        // The reason is captured by value because the lambda runs after this function has
        // returned. With the notifier as its context, the queued call is dropped if the notifier
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
    // The order and the exact D-Bus types are part of the Notify call, hence the explicit quint32
    // and qint32. The 0 asks for a new notification rather than replacing one, and -1 leaves the
    // display time to the service.
    call << QString(APP_NAME) << quint32{0} << QString() << summary << body << QStringList()
         << QVariantMap() << qint32{-1};
    // As a child of the notifier, a watcher still waiting is destroyed with it, and no signal
    // follows.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<quint32> reply = *finished;
                if (reply.isError()) {
                    emit failed(reply.error().message());
                } else {
                    emit shown(reply.value());
                }
                // Deleted later, not at once, because the watcher is still emitting the signal
                // that runs this lambda.
                finished->deleteLater();
            });
}

} // namespace tidewell::window
