/*
 * Path helpers that work on raw bytes without decoding them: cleaning, splitting and joining
 * paths, following link chains through readlinkat, and finding a name's device and inode through
 * stat.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

QByteArray cleanSystemPath(const QByteArray &path)
{
    // Cleaned byte by byte: "/", "." and ".." are ASCII, and no byte of a
    // longer UTF-8 sequence is.
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

QByteArray folderOfSystemPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // For example, "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    return slash > 0 ? path.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
}

QByteArray nameOfSystemPath(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray joinedSystemPath(const QByteArray &folder, const QByteArray &name)
{
    // For example, "/" and "x" give "/x", while "/a" and "x" give "/a/x".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QList<QByteArray> linkChain(const QByteArray &path)
{
    constexpr int kMaxLinks = 40;
    QList<QByteArray> chain{path};
    // Each step reads the last name in the chain, and a name that is no link ends it. A relative
    // target is joined to that name's folder, so "/a/l" pointing at "t" adds "/a/t".
    for (int depth = 0; depth < kMaxLinks; ++depth) {
        const QByteArray &name = chain.constLast();
        const std::optional<QByteArray> target = linkTarget(AT_FDCWD, name.constData());
        if (!target)
            break;
        chain << (target->startsWith('/') ? *target : folderOfSystemPath(name) + '/' + *target);
    }
    return chain;
}

std::optional<QByteArray> linkTarget(int folder, const char *name)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(folder, name, target.data(), size_t(target.size()));
    // readlinkat neither ends the text with NUL nor reports truncation, so a result that fills the
    // whole buffer may have been cut and is refused.
    if (size < 0 || size >= PATH_MAX)
        return std::nullopt;
    target.truncate(size);
    return target;
}

QByteArray currentFolder()
{
    char *here = ::getcwd(nullptr, 0);
    // getcwd allocates the buffer when given null; if it fails, Qt's current path is encoded
    // instead.
    const QByteArray path = here ? QByteArray(here) : QFile::encodeName(QDir::currentPath());
    std::free(here);
    return path;
}

std::optional<FileIdentity> identityOfPath(const QByteArray &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

} // namespace platform
