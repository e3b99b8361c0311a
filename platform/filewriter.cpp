#include "platform/filewriter.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A descriptor that closes when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // False when closing reports an error, as a network file system may.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int m_fd;
};

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
}

// The file a chain of links ends at, whether or not it exists yet.
QByteArray finalPath(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (size < 0 || size >= PATH_MAX)
            break;
        target.truncate(size);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

// A new file "name.XXXXXX" and the suffix in the folder, of a name no file had.
Descriptor createUnique(const QByteArray &folder, const QByteArray &name, const char *suffix, mode_t mode,
                        QByteArray &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Short enough for any file system's longest name.
        QByteArray candidate = folder + '/' + name.left(200) + '.';
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        candidate += suffix;
        const int fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = candidate;
            return Descriptor(fd);
        }
        if (errno != EEXIST)
            break;
    }
    return Descriptor();
}

bool writeAt(int fd, const char *data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

// Copies the whole of one file over the start of the other; copied is the
// number of bytes.
bool copyAll(int from, int to, qint64 &copied)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    copied = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), off_t(copied));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAt(to, buffer.constData(), got, off_t(copied)))
            return false;
        copied += got;
    }
}

// Makes the folder's entries durable where the system can: a folder that
// cannot be opened, or a file system that syncs no folders, is left as it is.
bool syncFolder(const QByteArray &folder)
{
    const Descriptor handle(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid())
        return true;
    return ::fsync(handle.get()) == 0 || errno == EINVAL || errno == EOPNOTSUPP;
}

} // namespace

FileWriter::FileWriter(const QByteArray &path, const QByteArray &ownFolder, bool sync)
    : m_path(finalPath(path)), m_folder(folderOf(m_path)), m_name(m_path.mid(m_path.lastIndexOf('/') + 1)),
      m_ownFolder(ownFolder), m_sync(sync)
{
}

bool FileWriter::write(const QByteArray &bytes) const
{
    if (m_name.isEmpty())
        return false;
    bool inPlace = false;
    const bool written = replace(bytes, inPlace);
    return inPlace ? writeInPlace(bytes) : written;
}

// The new content in a new file renamed over the old. inPlace tells that
// this would not keep the file as it is, or could not start, while writing
// in place still may.
bool FileWriter::replace(const QByteArray &bytes, bool &inPlace) const
{
    struct stat old {};
    const bool exists = ::stat(m_path.constData(), &old) == 0;
    if (exists) {
        // Only a document, and one its writer may write, is replaced.
        if (!S_ISREG(old.st_mode) || ::access(m_path.constData(), W_OK) != 0)
            return false;
        if (old.st_nlink > 1) {
            inPlace = true;
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    QByteArray temporary;
    Descriptor file = createUnique(m_folder, m_name, "", 0666, temporary);
    if (!file.valid()) {
        inPlace = exists;
        return false;
    }
    auto discard = [&temporary] {
        ::unlink(temporary.constData());
        return false;
    };
    if (exists) {
        struct stat made {};
        if (::fstat(file.get(), &made) != 0)
            return discard();
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
            && ::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
            inPlace = true;
            return discard();
        }
    }
    // The mode last: a write, like a change of owner, clears the set-id bits.
    if (!writeAt(file.get(), bytes.constData(), bytes.size(), 0)
        || (exists && ::fchmod(file.get(), old.st_mode & 07777) != 0) || (m_sync && ::fsync(file.get()) != 0)
        || !file.close())
        return discard();
    if (::rename(temporary.constData(), m_path.constData()) != 0)
        return discard();
    // Until its new entry in the folder is on the disk, a crash can bring the
    // old file back: the write is not done, though the new content stands.
    return !m_sync || syncFolder(m_folder);
}

bool FileWriter::writeInPlace(const QByteArray &bytes) const
{
    Descriptor file(::open(m_path.constData(), O_RDWR | O_CLOEXEC));
    struct stat old {};
    if (!file.valid() || ::fstat(file.get(), &old) != 0 || !S_ISREG(old.st_mode))
        return false;

    // The old content is kept aside, safely, before the file is touched.
    QByteArray backupPath;
    Descriptor backup = createUnique(m_folder, m_name, "~", 0600, backupPath);
    if (!backup.valid() && !m_ownFolder.isEmpty())
        backup = createUnique(m_ownFolder, m_name, "~", 0600, backupPath);
    if (!backup.valid())
        return false;
    qint64 oldSize = 0;
    if (!copyAll(file.get(), backup.get(), oldSize)
        || (m_sync && (::fsync(backup.get()) != 0 || !syncFolder(folderOf(backupPath))))) {
        ::unlink(backupPath.constData());
        return false;
    }

    if (writeAt(file.get(), bytes.constData(), bytes.size(), 0) && ::ftruncate(file.get(), off_t(bytes.size())) == 0
        && (!m_sync || ::fsync(file.get()) == 0)) {
        // A file that reports an error as it closes keeps the copy: which
        // content it holds is not known.
        if (!file.close())
            return false;
        ::unlink(backupPath.constData());
        return true;
    }
    // The old content goes back; only then may its copy go.
    qint64 restored = 0;
    if (copyAll(backup.get(), file.get(), restored) && restored == oldSize
        && ::ftruncate(file.get(), off_t(oldSize)) == 0 && (!m_sync || ::fsync(file.get()) == 0))
        ::unlink(backupPath.constData());
    return false;
}

} // namespace platform
