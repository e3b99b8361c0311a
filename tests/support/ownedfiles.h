#pragma once

#include <QByteArray>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

// Files and folders of a given owner, group and mode, for the tests that act
// as other accounts.
namespace fixture {

// Gives a file or folder that owner, group and mode.
inline bool setAccess(const QByteArray &path, uid_t owner, gid_t group, mode_t mode)
{
    return ::chown(path.constData(), owner, group) == 0 && ::chmod(path.constData(), mode) == 0;
}

// A file of these bytes, owner, group and mode.
inline bool createFile(const QByteArray &path, const QByteArray &bytes, uid_t owner, gid_t group, mode_t mode)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush() && setAccess(path, owner, group, mode);
}

} // namespace fixture
