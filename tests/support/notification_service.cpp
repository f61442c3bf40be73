/*
 * Puts a QObject on a bus connection so that calls from other clients arrive at its public slots.
 * The object is registered before the name, so whoever finds the name also finds the object. Each
 * Notify call is stored before answer_ decides between an id, a D-Bus error and silence.
 */
#include "support/notification_service.hpp"

#include <QDBusConnectionInterface>
#include <stdexcept>

namespace tidewell::test {
namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";

} // namespace

NotificationService::NotificationService(QDBusConnection connection)
    : connection_(std::move(connection)) {
    if (!connection_.registerObject(PATH, this, QDBusConnection::ExportAllSlots)) {
        throw std::runtime_error("NotificationService: the object path is taken");
    }
    if (!connection_.registerService(SERVICE)) {
        // The destructor does not run for a constructor that throws, so the path is given back
        // here.
        connection_.unregisterObject(PATH);
        throw std::runtime_error("NotificationService: the name is taken");
    }
}

NotificationService::~NotificationService() {
    connection_.unregisterService(SERVICE);
    connection_.unregisterObject(PATH);
}

quint32 NotificationService::Notify(const QString& app_name, quint32 replaces_id,
                                    const QString& app_icon, const QString& summary,
                                    const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, qint32 expire_timeout) {
    received_.push_back(
        {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    switch (answer_) {
    case Answer::id:
        return ++last_id_;
    case Answer::error:
        sendErrorReply(QDBusError::Failed, "The test service refuses notifications");
        // With the error reply sent, QtDBus ignores this return value.
        return 0;
    case Answer::never:
        // Keeps QtDBus from replying on return; no reply follows, so the caller waits for its own
        // timeout.
        setDelayedReply(true);
        return 0;
    }
    return 0;
}

QStringList NotificationService::GetCapabilities() const {
    return {"body"};
}

} // namespace tidewell::test
