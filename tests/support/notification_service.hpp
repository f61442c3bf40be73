// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on a
// bus connection of the test and records every notification it is sent.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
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

class NotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Registers on `connection` (one of its own, so that the name can be given up); throws
    // std::runtime_error when the name or the object cannot be taken.
    explicit NotificationService(QDBusConnection connection);
    // Gives the name and the object up.
    ~NotificationService() override;

    const std::vector<ReceivedNotification>& received() const { return received_; }

    // How Notify answers from now on: with an id, with an error, or never (as a service that
    // hangs).
    enum class Answer { id, error, never };
    void answer_with(Answer answer) { answer_ = answer; }

public slots:
    // Records the notification and answers as answer_with() says: ids count up from 1.
    quint32 Notify(const QString& app_name, quint32 replaces_id, const QString& app_icon,
                   const QString& summary, const QString& body, const QStringList& actions,
                   const QVariantMap& hints, qint32 expire_timeout);
    QStringList GetCapabilities() const;

private:
    QDBusConnection connection_;
    std::vector<ReceivedNotification> received_;
    quint32 last_id_ = 0;
    Answer answer_ = Answer::id;
};

} // namespace tidewell::test
