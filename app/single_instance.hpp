#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;

namespace tidewell {

// The environment variable that names the guard instead of the user's default; "off" starts
// without one.
inline constexpr const char* INSTANCE_VARIABLE = "TIDEWELL_INSTANCE";

// What keeps Tidewell to one window per user: "tidewell-<user id>", or the name the environment
// gives; nothing when the environment turns the guard off.
std::optional<QString> instance_name();

// One Tidewell per user. The first start holds a lock file in the user's runtime folder and
// listens on a local socket beside it; a later start finds the lock taken, asks the running one
// through the socket to bring its window to the front, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first start (it then listens for later ones); false when another
    // start holds the lock.
    bool claim();
    // From a later start: asks the running one to come to the front; true when it said it did
    // within `limit`.
    bool raise_running(std::chrono::milliseconds limit);

signals:
    // A later start asked for the window.
    void raise_requested();

private:
    void answer_next();

    QString socket_path_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace tidewell
