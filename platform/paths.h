#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// Paths as the file system's bytes, which need not be valid UTF-8.
namespace platform {

// The current folder in those bytes.
QByteArray currentFolder();
// A path without "." and ".." steps and doubled slashes.
QByteArray cleanSystemPath(const QByteArray &path);
// The folder part of a path: "/" for a name in the root, "." for a bare name.
QByteArray folderOfSystemPath(const QByteArray &path);
// The name part of a path, after its last slash.
QByteArray nameOfSystemPath(const QByteArray &path);
// The name in the folder, the root's without a doubled slash.
QByteArray joinedSystemPath(const QByteArray &folder, const QByteArray &name);
// The names a chain of links leads through from the path, the path itself
// first and the name it ends at last, which need not exist. A relative link
// is taken from its own folder; the chain stops after the kernel's limit.
QList<QByteArray> linkChain(const QByteArray &path);
// What a link holds, read at the name in the folder's descriptor (AT_FDCWD
// for a path), or from the link itself opened with O_PATH | O_NOFOLLOW and an
// empty name; none for anything but a link, or a target longer than a path.
std::optional<QByteArray> linkTarget(int folder, const char *name);

// Which file a name reaches, whatever path leads there: through a link,
// with "..", or through a bind mount, which no path shows.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

inline FileIdentity identityOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino};
}

// Following links; none when nothing is there.
std::optional<FileIdentity> identityOfPath(const QByteArray &path);

} // namespace platform
