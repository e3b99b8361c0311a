#include "platform/runningcopy.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr int kWaitMs = 5000;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// A request larger than this is not a list of document paths.
constexpr qint64 kMaxRequest = 1 << 20;

QString userName()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

RunningCopy::RunningCopy(const QString &appFolder, QObject *parent)
    : QObject(parent), m_name(serverName(appFolder))
{
}

RunningCopy::~RunningCopy() = default;

QString RunningCopy::serverName(const QString &appFolder)
{
    const QString canonical = QFileInfo(appFolder).canonicalFilePath();
    const QByteArray key = (userName() + QLatin1Char('\n') + (canonical.isEmpty() ? appFolder : canonical)).toUtf8();
    return QStringLiteral("zellaro-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool RunningCopy::handOver(const QStringList &documentPaths)
{
    // Two starts at once must not both find no server and both listen: the
    // look and the listening happen under one lock. A lock left by a crashed
    // start is taken over (QLockFile knows its process is gone).
    QLockFile lock(QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock")));
    const bool locked = lock.tryLock(kWaitMs);

    if (sendTo(documentPaths))
        return true;

    // No copy answered: a socket file left by a crashed run would make
    // listening fail.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_name)) {
        connect(m_server, &QLocalServer::newConnection, this, &RunningCopy::accept);
    } else {
        qWarning("Zellaro: cannot listen for later starts (%s)", qPrintable(m_server->errorString()));
    }
    if (locked)
        lock.unlock();
    return false;
}

bool RunningCopy::sendTo(const QStringList &documentPaths) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << documentPaths;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWaitMs))
            return socket.state() == QLocalSocket::ConnectedState;
    }
    // The running copy answers once it holds the whole request. It holds the
    // socket, so a copy that is busy still gets the request later.
    socket.waitForReadyRead(kWaitMs);
    return true;
}

void RunningCopy::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        receive(socket);
    }
}

void RunningCopy::receive(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    QStringList paths;
    in >> paths;
    if (!in.commitTransaction()) {
        if (in.status() != QDataStream::ReadPastEnd)
            socket->abort();
        return;
    }
    socket->write("1");
    socket->flush();
    socket->disconnectFromServer();
    emit documentsRequested(paths);
}

} // namespace platform
