#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

// Files the tests write and read back in the application's folder.
namespace fixture {

// A file's bytes; "(missing)" when it cannot be read, so a comparison shows
// the absence instead of an empty file.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(missing)");
    return file.readAll();
}

// Writes the bytes over the file; fails the test when that is not possible.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes the bytes over a file whose path is given as the file system's
// bytes, which need be no text at all; false when that is not possible.
inline bool writeFileNamedInBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.write(bytes) == bytes.size();
}

} // namespace fixture
