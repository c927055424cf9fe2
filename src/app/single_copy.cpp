// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_copy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
const QByteArray RAISE = "raise\n";
const QByteArray DONE = "shown\n";
constexpr int WAIT_MS = 5000;
} // namespace

namespace single_copy {

QString server_name(const QString& data_dir)
{
    const QString canonical = QFileInfo(data_dir).canonicalFilePath();
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    const QByteArray hash = QCryptographicHash::hash(
        (user + QLatin1Char('\n') + (canonical.isEmpty() ? data_dir : canonical)).toUtf8(),
        QCryptographicHash::Sha256);
    return QStringLiteral("quillaby-") + QString::fromLatin1(hash.toHex().left(24));
}

bool hand_over(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(WAIT_MS))
        return false;
    socket.write(RAISE);
    if (!socket.waitForBytesWritten(WAIT_MS))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(WAIT_MS))
        answer += socket.readAll();
    return answer == DONE;
}

#ifdef Q_OS_UNIX
namespace {
int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}
} // namespace

void quit_on_signals(QObject* context, const std::function<void()>& quit)
{
    if (signal_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signal_pipe[0], &byte, 1);
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
#else
void quit_on_signals(QObject*, const std::function<void()>&) {}
#endif

} // namespace single_copy

SingleCopyServer::SingleCopyServer(const QString& name, QObject* parent) : QObject(parent)
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the folder's lock, so a socket of that name is one a
    // killed copy left behind.
    QLocalServer::removeServer(name);
    server_->listen(name);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == RAISE) {
                    emit raise_requested();
                    socket->write(DONE);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleCopyServer::listening() const
{
    return server_->isListening();
}
