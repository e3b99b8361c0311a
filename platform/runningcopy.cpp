#include "platform/runningcopy.h"

#include "platform/folderitem.h"
#include "platform/ownfiles.h"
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
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Whether a socket path has the one form a copy publishes: absolute, without
// a NUL that would cut it short, in a socket folder of ours, under this
// application folder's socket name. Nothing else in the lock file is called
// or removed.
bool isChannelForm(const QByteArray &path, const QByteArray &socketName)
{
    return path.startsWith('/') && !path.contains('\0') && nameOfSystemPath(path) == socketName
        && isSocketFolderName(nameOfSystemPath(folderOfSystemPath(path)));
}

// A new folder of this user's alone for the socket: in the session's runtime
// folder when it is sound, else in the temporary folder, else in /tmp; the
// first where the socket's whole path fits a socket address. Empty when none
// could be made.
QByteArray makeSocketFolder(const QByteArray &socketName)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QList<QByteArray> bases;
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        bases << runtime;
    bases << QFile::encodeName(QDir::tempPath()) << QByteArrayLiteral("/tmp");
    for (const QByteArray &base : std::as_const(bases)) {
        QByteArray folder = base + '/' + kFolderPrefix + QByteArray(kFolderRandom, 'X');
        if (size_t(folder.size() + 1 + socketName.size()) >= sizeof(sockaddr_un::sun_path)
            || !::mkdtemp(folder.data()))
            continue;
        // A umask may have narrowed mkdtemp's 0700; no one else can reach the
        // new folder to change it meanwhile.
        if (::chmod(folder.constData(), 0700) == 0 && isPrivateFolder(folder))
            return folder;
        ::rmdir(folder.constData());
    }
    return {};
}

// What a crashed copy left: its socket and the folder made for it go only
// when that folder is plainly such a one of this user's and the socket bears
// this application folder's name. Anything else is left as it is.
void removeLeftover(const QByteArray &socketPath, const QByteArray &socketName)
{
    const QByteArray folder = folderOfSystemPath(socketPath);
    if (!isChannelForm(socketPath, socketName) || !isPrivateFolder(folder))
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
LockPlace openLock(const QByteArray &path, Descriptor &fd)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    fd = Descriptor(::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0600));
    if (!fd.valid() && (errno == EACCES || errno == EROFS))
        fd = Descriptor(::open(path.constData(), O_RDONLY | kFlags));
    if (!fd.valid()) {
        struct stat info {};
        return ::lstat(path.constData(), &info) == 0 ? LockPlace::Unsafe : LockPlace::Impossible;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        fd.close();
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
    if (m_lock.valid() && stillNamed(m_lock.get(), m_lockPath))
        ::unlink(m_lockPath.constData());
}

QString RunningCopy::lockFileName()
{
    return QString::fromLatin1(ownfiles::kLock);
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
        Descriptor lock;
        switch (openLock(m_lockPath, lock)) {
        case LockPlace::Unsafe:
            return Start::LockUnsafe;
        case LockPlace::Impossible:
            // Nothing can be written in such a folder, so copies cannot
            // spoil each other's files there; each runs on its own.
            return Start::Running;
        case LockPlace::Opened:
            break;
        }
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(lock.get(), m_lockPath)) {
                // It names the socket: an older copy's lock file may have
                // been left readable to others.
                (void)::fchmod(lock.get(), 0600);
                m_lock = std::move(lock);
                listen();
                return Start::Running;
            }
            continue;
        }
        if (errno != EWOULDBLOCK)
            return Start::Running;
        const Reach reach = sendTo(lock.get(), documentPaths);
        lock.close();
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
    // The lock file is the user's own, but whatever else it may name (another
    // program's socket, a path cut short by a NUL) is no channel of ours.
    if (!isChannelForm(*path, QFile::encodeName(serverName(m_folder))))
        return Reach::NoChannel;
    m_channel = QFile::decodeName(*path);
    // The paths go only into a folder only this user can enter. A folder
    // gone is a copy that is quitting.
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
    if (const std::optional<QByteArray> left = published(m_lock.get()))
        removeLeftover(*left, name);
    publish(m_lock.get(), {});
    QByteArray line = "\n";
    m_socketFolder = makeSocketFolder(name);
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
    publish(m_lock.get(), line);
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
    // Left in the socket until the request is whole.
    const Request request = readRequest(socket->peek(std::min(socket->bytesAvailable(), kMaxRequest + 1)));
    switch (request.state) {
    case Request::State::Partial:
        return;
    case Request::State::Refused:
        socket->abort();
        return;
    case Request::State::Whole:
        break;
    }
    // One request a connection: whatever follows it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write("1");
    socket->flush();
    socket->disconnectFromServer();
    emit documentsRequested(request.paths);
}

RunningCopy::Request RunningCopy::readRequest(const QByteArray &bytes)
{
    // QDataStream's list of byte arrays, read here so that no count or
    // length the sender claims reserves memory before the bytes are there:
    // a big-endian count, then each path as a big-endian length and its bytes.
    using State = Request::State;
    if (bytes.size() > kMaxRequest)
        return {State::Refused, {}};
    qsizetype at = 0;
    const auto number = [&bytes, &at]() -> std::optional<quint32> {
        if (bytes.size() - at < qsizetype(sizeof(quint32)))
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(bytes.constData() + at);
        at += qsizetype(sizeof(quint32));
        return value;
    };
    const std::optional<quint32> count = number();
    if (!count)
        return {State::Partial, {}};
    // Each path takes at least the four bytes of its length.
    if (*count > quint64(kMaxRequest - at) / sizeof(quint32))
        return {State::Refused, {}};
    QList<QByteArray> paths;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint32> size = number();
        if (!size)
            return {State::Partial, {}};
        // A null array's length, 0xffffffff, is refused here too.
        if (*size > quint64(kMaxRequest - at))
            return {State::Refused, {}};
        if (bytes.size() - at < qsizetype(*size))
            return {State::Partial, {}};
        const QByteArray path = bytes.mid(at, qsizetype(*size));
        at += qsizetype(*size);
        // A start sends its paths made absolute; anything else would resolve
        // against this copy's folder, where its own files lie.
        if (!path.startsWith('/'))
            return {State::Refused, {}};
        paths << path;
    }
    if (at != bytes.size())
        return {State::Refused, {}};
    return {State::Whole, paths};
}

} // namespace platform
