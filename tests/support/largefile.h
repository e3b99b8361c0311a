#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

// Huge files at no cost, and a count of what reading them cost.
namespace largefile {

// A file of size bytes that begins with prefix; the rest is a hole, which
// takes no room on disk and reads as zero bytes.
inline bool makeSparseFile(const QString &path, const QByteArray &prefix, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool made = ::write(fd, prefix.constData(), size_t(prefix.size())) == prefix.size()
                      && ::ftruncate(fd, off_t(size)) == 0;
    return ::close(fd) == 0 && made;
}

// Bytes this process, all its threads together, has read through system
// calls so far; -1 when the system does not say.
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A buffer that counts the bytes its reader takes from it.
class CountingBuffer : public QBuffer {
public:
    qint64 taken = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 got = QBuffer::readData(data, size);
        taken += qMax<qint64>(got, 0);
        return got;
    }
};

} // namespace largefile
