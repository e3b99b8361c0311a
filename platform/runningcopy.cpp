#include "platform/runningcopy.h"

#include "platform/folderitem.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How long a start waits for the copy that holds the folder to answer. It
// answers at once unless it is itself starting or quitting.
constexpr int kWaitMs = 5000;
constexpr unsigned long kRetryMs = 10;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// A request larger than this is not a list of document paths.
constexpr qint64 kMaxRequest = 1 << 20;
// The lock file holds the socket's path and a line feed; a bare line feed
// says the running copy does not listen.
constexpr qint64 kMaxPublished = 4096;

// The socket's folder: made afresh by mkdtemp, so its name cannot be taken in
// advance by another account.
constexpr char kFolderPrefix[] = "zellaro-";
constexpr qsizetype kFolderRandom = 6;

bool isPrivate(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// A folder only this user can enter: checked on the name itself, so a link
// is refused rather than followed.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && isPrivate(info);
}

// The name mkdtemp gives a socket folder of ours.
bool isSocketFolderName(const QByteArray &name)
{
    const QByteArray prefix(kFolderPrefix);
    const auto letterOrDigit = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    return name.size() == prefix.size() + kFolderRandom && name.startsWith(prefix)
        && std::all_of(name.begin() + prefix.size(), name.end(), letterOrDigit);
}

// A new folder of this user's alone, in the session's runtime folder when it
// is sound, else in the temporary folder; empty when none could be made.
QByteArray makeSocketFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray base =
        runtime.startsWith('/') && isPrivateFolder(runtime) ? runtime : QFile::encodeName(QDir::tempPath());
    QByteArray folder = base + '/' + kFolderPrefix + QByteArray(kFolderRandom, 'X');
    if (!::mkdtemp(folder.data()))
        return {};
    // A umask may have narrowed mkdtemp's 0700; no one else can reach the
    // new folder to change it meanwhile.
    if (::chmod(folder.constData(), 0700) != 0 || !isPrivateFolder(folder)) {
        ::rmdir(folder.constData());
        return {};
    }
    return folder;
}

// What a crashed copy left: its socket and the folder made for it go only
// when that folder is plainly such a one of this user's and the socket bears
// this application folder's name. Anything else is left as it is.
void removeLeftover(const QByteArray &socketPath, const QByteArray &socketName)
{
    const QByteArray folder = folderOfSystemPath(socketPath);
    if (nameOfSystemPath(socketPath) != socketName || !isSocketFolderName(nameOfSystemPath(folder))
        || !isPrivateFolder(folder))
        return;
    struct stat info {};
    if (::lstat(socketPath.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid())
        ::unlink(socketPath.constData());
    // Only an empty folder goes.
    ::rmdir(folder.constData());
}

enum class LockPlace { Opened, Unsafe, Impossible };

// Opened without following a link, and without blocking should a FIFO stand
// there; only a plain file of the user's own is a lock. A folder that cannot
// take a new file and holds none leaves no lock to take.
LockPlace openLock(const QByteArray &path, int *fd)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    *fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0600);
    if (*fd < 0 && (errno == EACCES || errno == EROFS))
        *fd = ::open(path.constData(), O_RDONLY | kFlags);
    if (*fd < 0) {
        struct stat info {};
        return ::lstat(path.constData(), &info) == 0 ? LockPlace::Unsafe : LockPlace::Impossible;
    }
    struct stat info {};
    if (::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(*fd);
        *fd = -1;
        return LockPlace::Unsafe;
    }
    return LockPlace::Opened;
}

// Whether the name still leads to the open file: a copy that quits removes
// its lock file, and a lock on the removed file holds nothing.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && identityOf(open) == identityOf(named);
}

std::optional<uid_t> peerUser(qintptr socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socket < 0 || ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isOwnUser(qintptr socket)
{
    const std::optional<uid_t> user = peerUser(socket);
    return user && *user == ::geteuid();
}

// The socket path the lock file names: empty for a bare line feed, none while
// the copy holding the lock has not written its line.
std::optional<QByteArray> published(int lock)
{
    QByteArray content(kMaxPublished, '\0');
    const ssize_t size = ::pread(lock, content.data(), size_t(content.size()), 0);
    content.truncate(size < 0 ? 0 : size);
    const qsizetype end = content.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return content.left(end);
}

void publish(int lock, const QByteArray &line)
{
    if (::ftruncate(lock, 0) != 0)
        return;
    if (!line.isEmpty() && ::pwrite(lock, line.constData(), size_t(line.size()), 0) != line.size())
        (void)::ftruncate(lock, 0);
}

} // namespace

RunningCopy::RunningCopy(const QString &appFolder, QObject *parent)
    : QObject(parent), m_folder(appFolder),
      m_lockPath(QFile::encodeName(QDir(appFolder).filePath(lockFileName())))
{
}

RunningCopy::~RunningCopy()
{
    // Gone before the lock, so that no later start finds a socket without a
    // copy behind it while the lock still says one runs.
    delete m_server;
    if (!m_socketFolder.isEmpty())
        ::rmdir(m_socketFolder.constData());
    if (m_lock >= 0) {
        if (stillNamed(m_lock, m_lockPath))
            ::unlink(m_lockPath.constData());
        ::close(m_lock);
    }
}

QString RunningCopy::lockFileName()
{
    return QStringLiteral("zellaro.lock");
}

QString RunningCopy::serverName(const QString &appFolder)
{
    const QString canonical = QFileInfo(appFolder).canonicalFilePath();
    const QByteArray key =
        (QString::number(::geteuid()) + QLatin1Char('\n') + (canonical.isEmpty() ? appFolder : canonical)).toUtf8();
    return QStringLiteral("zellaro-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

RunningCopy::Start RunningCopy::start(const QList<QByteArray> &documentPaths)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int lock = -1;
        switch (openLock(m_lockPath, &lock)) {
        case LockPlace::Unsafe:
            return Start::LockUnsafe;
        case LockPlace::Impossible:
            // Nothing can be written in such a folder, so copies cannot
            // spoil each other's files there; each runs on its own.
            return Start::Running;
        case LockPlace::Opened:
            break;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(lock, m_lockPath)) {
                m_lock = lock;
                listen();
                return Start::Running;
            }
            ::close(lock);
            continue;
        }
        if (errno != EWOULDBLOCK) {
            ::close(lock);
            return Start::Running;
        }
        const Reach reach = sendTo(lock, documentPaths);
        ::close(lock);
        switch (reach) {
        case Reach::Handed:
            return Start::HandedOver;
        case Reach::NoChannel:
            return Start::NoChannel;
        case Reach::Foreign:
            return Start::ForeignChannel;
        case Reach::NotYet:
            break;
        }
        // The holder may be starting (its socket not yet named) or quitting
        // (its socket gone, its lock not yet): ask again shortly.
        if (waited.elapsed() > kWaitMs)
            return Start::NoAnswer;
        QThread::msleep(kRetryMs);
    }
}

RunningCopy::Reach RunningCopy::sendTo(int lock, const QList<QByteArray> &documentPaths)
{
    const std::optional<QByteArray> path = published(lock);
    if (!path)
        return Reach::NotYet;
    if (path->isEmpty())
        return Reach::NoChannel;
    m_channel = QFile::decodeName(*path);
    // The lock file is the user's own, but the paths go only into a folder
    // only this user can enter. A folder gone is a copy that is quitting.
    if (!path->startsWith('/'))
        return Reach::Foreign;
    struct stat folder {};
    if (::lstat(folderOfSystemPath(*path).constData(), &folder) != 0)
        return errno == ENOENT ? Reach::NotYet : Reach::Foreign;
    if (!isPrivate(folder))
        return Reach::Foreign;

    QLocalSocket socket;
    socket.connectToServer(m_channel);
    if (!socket.waitForConnected(kWaitMs))
        return Reach::NotYet;
    // Whoever listens there must be this user: the paths go to no one else.
    if (!isOwnUser(socket.socketDescriptor()))
        return Reach::Foreign;
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << documentPaths;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWaitMs))
            return socket.state() == QLocalSocket::ConnectedState ? Reach::Handed : Reach::NotYet;
    }
    // The running copy answers once it holds the whole request. It holds the
    // socket, so a copy that is busy still gets the request later.
    socket.waitForReadyRead(kWaitMs);
    return Reach::Handed;
}

void RunningCopy::listen()
{
    // This process holds the lock, so what the lock file names is a crashed
    // copy's and has no listener any more.
    const QByteArray name = QFile::encodeName(serverName(m_folder));
    if (const std::optional<QByteArray> left = published(m_lock))
        removeLeftover(*left, name);
    publish(m_lock, {});
    QByteArray line = "\n";
    m_socketFolder = makeSocketFolder();
    if (m_socketFolder.isEmpty()) {
        qWarning("Zellaro: cannot make a folder for the socket; later starts cannot hand over");
    } else {
        const QByteArray path = m_socketFolder + '/' + name;
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (m_server->listen(QFile::decodeName(path))) {
            connect(m_server, &QLocalServer::newConnection, this, &RunningCopy::accept);
            line = path + '\n';
        } else {
            qWarning("Zellaro: cannot listen for later starts (%s)", qPrintable(m_server->errorString()));
            delete m_server;
            m_server = nullptr;
            ::rmdir(m_socketFolder.constData());
            m_socketFolder.clear();
        }
    }
    publish(m_lock, line);
}

void RunningCopy::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
    QList<QByteArray> paths;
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
