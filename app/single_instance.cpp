#include "app/single_instance.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace tidewell {
namespace {

// What a later start says, and what the running one answers once its window is in front.
constexpr char RAISE[] = "raise\n";
constexpr char RAISED[] = "raised\n";

QString runtime_folder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

std::optional<QString> instance_name() {
    const QString given = qEnvironmentVariable(INSTANCE_VARIABLE);
    if (given == "off") {
        return std::nullopt;
    }
    // A name of the folder alone: nothing the environment says leads out of it.
    if (!given.isEmpty() && !given.contains('/') && given != "." && given != "..") {
        return given;
    }
    return QString("tidewell-%1").arg(::getuid());
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , socket_path_(runtime_folder() + '/' + name + ".socket")
    , lock_(runtime_folder() + '/' + name + ".lock") {
    // The lock stays with a running Tidewell however long it runs; one left by a Tidewell that
    // ended without removing it (a crash) is taken over, since its process is gone.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!lock_.tryLock(0)) {
        return false;
    }
    // A socket file left by a Tidewell that crashed would stop the listening.
    QLocalServer::removeServer(socket_path_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer_next);
    if (!server_->listen(socket_path_)) {
        qWarning("Tidewell cannot listen for later starts on %s: %s", qPrintable(socket_path_),
                 qPrintable(server_->errorString()));
    }
    return true;
}

void SingleInstance::answer_next() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == QByteArray(RAISE)) {
                emit raise_requested();
                socket->write(RAISED);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::raise_running(std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max<qint64>(0, limit.count() - clock.elapsed()); };
    QLocalSocket socket;
    // The running one may still be starting: it holds the lock before it listens.
    for (;;) {
        socket.connectToServer(socket_path_);
        if (socket.waitForConnected(static_cast<int>(left()))) {
            break;
        }
        if (left() == 0) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(RAISE);
    socket.waitForBytesWritten(static_cast<int>(left()));
    QByteArray answer;
    while (!answer.endsWith('\n') && left() > 0 &&
           socket.waitForReadyRead(static_cast<int>(left()))) {
        answer += socket.readAll();
    }
    return answer == QByteArray(RAISED);
}

} // namespace tidewell
