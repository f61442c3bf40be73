#include "app/window/alerts/desktop_notifier.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <thread>

namespace tidewell::window {

// The notifier a check's answer goes to; read and cleared on the notifier's thread only, so an
// answer that comes after the notifier is gone finds nothing.
struct DesktopNotifier::Relay {
    DesktopNotifier* target = nullptr;
    int check = 0; // the latest check; an earlier one's answer is stale
};

namespace {

std::atomic<int> running_checks = 0;

// One question to the bus itself, waiting at most CHECK_TIMEOUT_MS for the answer.
std::optional<QVariant> ask_bus(const QDBusConnection& connection, const char* method,
                                const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
    call.setArguments(arguments);
    const QDBusMessage reply =
        connection.call(call, QDBus::Block, DesktopNotifier::CHECK_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply.arguments().front();
}

bool service_reachable(const QDBusConnection& connection) {
    if (!connection.isConnected()) {
        return false;
    }
    const auto owned = ask_bus(connection, "NameHasOwner", {QString(DesktopNotifier::SERVICE)});
    if (owned && owned->toBool()) {
        return true;
    }
    // Many notification daemons run only once the bus starts them for their first message.
    const auto startable = ask_bus(connection, "ListActivatableNames");
    return startable && startable->toStringList().contains(DesktopNotifier::SERVICE);
}

} // namespace

DesktopNotifier::DesktopNotifier(std::optional<QString> bus_address, QObject* parent)
    : QObject(parent)
    , relay_(std::make_shared<Relay>()) {
    if (bus_address) {
        // A connection name of its own each time: a name already used returns that
        // connection, whatever bus it is on.
        static std::atomic<int> made = 0;
        const QString name = QString("tidewell-notifications-%1").arg(++made);
        connect_ = [address = *bus_address, name] {
            return QDBusConnection::connectToBus(address, name);
        };
    } else {
        connect_ = [] { return QDBusConnection::sessionBus(); };
    }
    relay_->target = this;
    check();
}

DesktopNotifier::DesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connect_([connection] { return connection; })
    , relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    check();
}

DesktopNotifier::~DesktopNotifier() {
    relay_->target = nullptr;
}

int DesktopNotifier::checks_running() {
    return running_checks.load();
}

void DesktopNotifier::check() {
    state_ = State::asking;
    const int number = ++relay_->check;
    // Detached: a bus that never answers holds this thread, not the caller, and the answer
    // finds no notifier when it is gone.
    ++running_checks;
    std::thread([open_bus = connect_, relay = relay_, number] {
        const QDBusConnection connection = open_bus();
        const bool reachable = service_reachable(connection);
        QCoreApplication* application = QCoreApplication::instance();
        --running_checks;
        if (application == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [relay, number, reachable, connection] {
                if (relay->target != nullptr && relay->check == number) {
                    relay->target->connection_ = connection;
                    relay->target->take_answer(reachable);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void DesktopNotifier::take_answer(bool available) {
    state_ = available ? State::available : State::unavailable;
    emit answered(available);
}

void DesktopNotifier::notify(const QString& summary, const QString& body, Done done) {
    if (state_ != State::available || !connection_) {
        // No call is made at all, so no answer would ever come; fail as a call would, later.
        QString reason = state_ == State::asking ? QString("The bus has not answered yet")
                                                 : QString("No notification service");
        if (connection_ && !connection_->lastError().message().isEmpty()) {
            reason = connection_->lastError().message();
        }
        QMetaObject::invokeMethod(
            this,
            [this, reason, done = std::move(done)] {
                emit failed(reason);
                if (done) {
                    done(reason);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
    call << QString(APP_NAME) << quint32{0} << QString() << summary << body << QStringList()
         << QVariantMap() << qint32{-1};
    auto* watcher =
        new QDBusPendingCallWatcher(connection_->asyncCall(call, NOTIFY_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<quint32> reply = *finished;
                finished->deleteLater();
                if (reply.isError()) {
                    const QString reason = reply.error().message();
                    // The service may have gone or hung: ask again before the next alert.
                    check();
                    emit failed(reason);
                    if (done) {
                        done(reason);
                    }
                } else {
                    emit shown(reply.value());
                    if (done) {
                        done(std::nullopt);
                    }
                }
            });
}

} // namespace tidewell::window
