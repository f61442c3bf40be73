// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on a
// bus connection of the test and records every notification it is sent.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace tidewell::test {

struct ReceivedNotification {
    QString app_name;
    quint32 replaces_id = 0;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 expire_timeout = 0;
};

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Registers on `connection` (one of its own, so that the name can be given up); throws
    // std::runtime_error when the name or the object cannot be taken.
    explicit NotificationService(QDBusConnection connection);
    // Gives the name and the object up.
    ~NotificationService() override;

    const std::vector<ReceivedNotification>& received() const { return received_; }

public slots:
    // Answers with ids counting up from 1.
    quint32 Notify(const QString& app_name, quint32 replaces_id, const QString& app_icon,
                   const QString& summary, const QString& body, const QStringList& actions,
                   const QVariantMap& hints, qint32 expire_timeout);
    QStringList GetCapabilities() const;

private:
    QDBusConnection connection_;
    std::vector<ReceivedNotification> received_;
    quint32 last_id_ = 0;
};

} // namespace tidewell::test
