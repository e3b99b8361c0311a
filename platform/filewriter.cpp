#include "platform/filewriter.h"

#include "platform/folderitem.h"

#include <QRandomGenerator>

#include <acl/libacl.h>
#include <algorithm>
#include <attr/libattr.h>

#include <cerrno>
#include <cstdio>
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

// The kept copy's name says whose copy it is and of what; a name cut to fit
// any file system's longest.
constexpr char kCopySuffix[] = ".zellaro-before-save";

QByteArray copyBeside(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name.left(200) + kCopySuffix;
}

QByteArray copyInKeepFolder(const QByteArray &keepFolder, const QByteArray &name, const struct stat &file)
{
    return keepFolder + '/' + name.left(180) + '.' + QByteArray::number(quint64(file.st_dev)) + '-'
           + QByteArray::number(quint64(file.st_ino)) + kCopySuffix;
}

// The copy of the old content of the file at path (no link) beside it, or,
// for an existing file, in the keep folder.
std::optional<QByteArray> keptCopyOf(const QByteArray &path, const QByteArray &keepFolder)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.isEmpty())
        return std::nullopt;
    struct stat info {};
    if (const QByteArray beside = copyBeside(folderOfSystemPath(path), name); ::lstat(beside.constData(), &info) == 0)
        return beside;
    if (keepFolder.isEmpty() || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    if (const QByteArray kept = copyInKeepFolder(keepFolder, name, info); ::lstat(kept.constData(), &info) == 0)
        return kept;
    return std::nullopt;
}

// The access control list (with the mode) and the extended attributes of
// one file given to another; false when any of them could not be.
bool copyAccess(const QByteArray &fromPath, int from, const QByteArray &toPath, int to)
{
    return ::perm_copy_fd(fromPath.constData(), from, toPath.constData(), to, nullptr) == 0
           && ::attr_copy_fd(fromPath.constData(), from, toPath.constData(), to, nullptr, nullptr) == 0;
}

// A new file in the folder, under a name of its own, readable by whoever may
// read the file: its group where the writer may give it, and its mode and
// access list. Where the group cannot be given, the group's rights are not
// given to another group. Invalid, with errno set by the creation, when no
// file could be made there.
Descriptor createCopy(const QByteArray &folder, const QByteArray &name, const QByteArray &filePath, int file,
                      const struct stat &old, QByteArray &path)
{
    Descriptor copy = createUnique(folder, name, "", 0600, path);
    if (!copy.valid())
        return copy;
    struct stat made {};
    const bool sameGroup = ::fstat(copy.get(), &made) == 0
                           && (made.st_gid == old.st_gid || ::fchown(copy.get(), uid_t(-1), old.st_gid) == 0);
    if (sameGroup)
        copyAccess(filePath, file, path, copy.get());
    // Set-id bits do not belong on a copy.
    ::fchmod(copy.get(), old.st_mode & (sameGroup ? 0777 : 0707));
    return copy;
}

// Gives the finished copy its fixed name, never over a file of that name:
// whatever stands there is the user's to judge. False with errno EEXIST then.
bool nameCopy(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot rename so can still make a second name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// Written in parts, each a stage a crash may stop at.
constexpr qint64 kPart = 1 << 20;

void reach(FileWriter::Stage stage)
{
    if (FileWriter::stageHook)
        FileWriter::stageHook(stage);
}

} // namespace

FileWriter::FileWriter(const QByteArray &path, const QByteArray &keepFolder, bool sync, Kind kind)
    : m_path(kind == Kind::Document ? linkChain(path).constLast() : path), m_folder(folderOfSystemPath(m_path)),
      m_name(m_path.mid(m_path.lastIndexOf('/') + 1)), m_keepFolder(keepFolder), m_sync(sync), m_kind(kind)
{
}

FileWriter::Result FileWriter::write(const QByteArray &bytes) const
{
    if (m_name.isEmpty())
        return {};
    // A copy left by a save that did not finish may hold the only whole
    // content there is: the user judges it before the document is saved again.
    if (m_kind == Kind::Document) {
        if (const std::optional<QByteArray> earlier = keptCopyOf(m_path, m_keepFolder))
            return {Outcome::CopyInTheWay, *earlier};
    }
    switch (replace(bytes)) {
    case Replaced::Written:
        return {Outcome::Written, {}};
    case Replaced::Failed:
        return {};
    case Replaced::InPlace:
        break;
    }
    return writeInPlace(bytes);
}

std::optional<QByteArray> FileWriter::keptCopy(const QByteArray &path, const QByteArray &keepFolder)
{
    return keptCopyOf(linkChain(path).constLast(), keepFolder);
}

// The new content in a new file renamed over the old. InPlace tells that this
// would not keep the document as it is, or could not start, while writing in
// place still may.
FileWriter::Replaced FileWriter::replace(const QByteArray &bytes) const
{
    const bool document = m_kind == Kind::Document;
    const Replaced orInPlace = document ? Replaced::InPlace : Replaced::Failed;
    struct stat old {};
    const bool exists = (document ? ::stat(m_path.constData(), &old) : ::lstat(m_path.constData(), &old)) == 0;
    Descriptor source;
    if (exists) {
        // Only a document its writer may write, or a plain file of the
        // program's own, is replaced.
        if (!S_ISREG(old.st_mode))
            return Replaced::Failed;
        if (document ? ::access(m_path.constData(), W_OK) != 0 : old.st_uid != ::geteuid())
            return Replaced::Failed;
        if (document && old.st_nlink > 1)
            return Replaced::InPlace;
        // Read from the file found, not from whatever takes its name meanwhile.
        struct stat opened {};
        source = Descriptor(
            ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (document ? 0 : O_NOFOLLOW)));
        if (!source.valid() || ::fstat(source.get(), &opened) != 0 || opened.st_dev != old.st_dev
            || opened.st_ino != old.st_ino)
            return Replaced::Failed;
    } else if (errno != ENOENT) {
        return Replaced::Failed;
    }

    QByteArray temporary;
    Descriptor file = createUnique(m_folder, m_name, "", 0666, temporary);
    if (!file.valid())
        return exists ? orInPlace : Replaced::Failed;
    auto discard = [&temporary](Replaced outcome) {
        ::unlink(temporary.constData());
        return outcome;
    };
    if (exists) {
        struct stat made {};
        if (::fstat(file.get(), &made) != 0)
            return discard(Replaced::Failed);
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
            && ::fchown(file.get(), old.st_uid, old.st_gid) != 0)
            return discard(orInPlace);
        if (!copyAccess(m_path, source.get(), temporary, file.get()))
            return discard(orInPlace);
    }
    // The mode last: a write, like a change of owner or access list, clears
    // the set-id bits.
    if (!writeAt(file.get(), bytes.constData(), bytes.size(), 0)
        || (exists && ::fchmod(file.get(), old.st_mode & 07777) != 0) || (m_sync && ::fsync(file.get()) != 0)
        || !file.close())
        return discard(Replaced::Failed);
    if (::rename(temporary.constData(), m_path.constData()) != 0)
        return discard(Replaced::Failed);
    // Until its new entry in the folder is on the disk, a crash can bring the
    // old file back: the write is not done, though the new content stands.
    return !m_sync || syncFolder(m_folder) ? Replaced::Written : Replaced::Failed;
}

FileWriter::Result FileWriter::writeInPlace(const QByteArray &bytes) const
{
    Descriptor file(::open(m_path.constData(), O_RDWR | O_CLOEXEC));
    struct stat old {};
    if (!file.valid() || ::fstat(file.get(), &old) != 0 || !S_ISREG(old.st_mode))
        return {};

    // The copy takes its fixed name only once it holds the whole old content
    // on the disk, so that no crash leaves a part of it under that name.
    QByteArray copyPath = copyBeside(m_folder, m_name);
    QByteArray unfinished;
    Descriptor copy = createCopy(m_folder, m_name, m_path, file.get(), old, unfinished);
    if (!copy.valid() && !m_keepFolder.isEmpty()) {
        copyPath = copyInKeepFolder(m_keepFolder, m_name, old);
        copy = createCopy(m_keepFolder, m_name, m_path, file.get(), old, unfinished);
    }
    if (!copy.valid())
        return {};
    qint64 oldSize = 0;
    if (!copyAll(file.get(), copy.get(), oldSize) || (m_sync && ::fsync(copy.get()) != 0)) {
        ::unlink(unfinished.constData());
        return {};
    }
    reach(Stage::CopyMade);
    if (!nameCopy(unfinished, copyPath)) {
        const bool taken = errno == EEXIST;
        ::unlink(unfinished.constData());
        return taken ? Result{Outcome::CopyInTheWay, copyPath} : Result{};
    }
    if (m_sync && !syncFolder(folderOfSystemPath(copyPath))) {
        ::unlink(copyPath.constData());
        return {};
    }
    reach(Stage::CopyKept);

    bool written = true;
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 part = std::min(kPart, bytes.size() - done);
        written = writeAt(file.get(), bytes.constData() + done, part, off_t(done));
        done += part;
        if (written && done < bytes.size())
            reach(Stage::PartWritten);
    }
    if (written) {
        reach(Stage::BeforeCut);
        written = ::ftruncate(file.get(), off_t(bytes.size())) == 0;
    }
    if (written) {
        reach(Stage::BeforeSync);
        written = !m_sync || ::fsync(file.get()) == 0;
    }
    if (written) {
        // A file that reports an error as it closes keeps the copy: which
        // content it holds is not known.
        if (!file.close())
            return {Outcome::CopyKept, copyPath};
        ::unlink(copyPath.constData());
        return {Outcome::Written, {}};
    }
    // The old content goes back; only then may its copy go.
    qint64 restored = 0;
    if (copyAll(copy.get(), file.get(), restored) && restored == oldSize
        && ::ftruncate(file.get(), off_t(oldSize)) == 0 && (!m_sync || ::fsync(file.get()) == 0)) {
        ::unlink(copyPath.constData());
        return {};
    }
    return {Outcome::CopyKept, copyPath};
}

} // namespace platform
