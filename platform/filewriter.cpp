#include "platform/filewriter.h"

#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/sharedfolder.h"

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

// Makes something under a new name "<stem>.zellaro-XXXXXX" in the folder,
// which no file had, through make(candidate); the name made, or empty with
// errno set by the last try. The program's name in it says whose a leftover is.
template <typename Make>
QByteArray makeUnique(const QByteArray &folder, const QByteArray &stem, Make make)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Short enough for any file system's longest name.
        QByteArray candidate = folder + '/' + stem.left(200) + ".zellaro-";
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        if (make(candidate))
            return candidate;
        if (errno != EEXIST)
            break;
    }
    return {};
}

Descriptor createUnique(const QByteArray &folder, const QByteArray &name, mode_t mode, QByteArray &path)
{
    int fd = -1;
    path = makeUnique(folder, name, [&fd, mode](const QByteArray &candidate) {
        fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd >= 0;
    });
    return Descriptor(fd);
}

// Whether the name still holds the file examined, or still nothing when
// there was none: a rename never writes through a link, but must not
// replace what was put there meanwhile.
bool stillAt(const QByteArray &path, const struct stat *examined)
{
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0)
        return !examined && errno == ENOENT;
    return examined && identityOf(now) == identityOf(*examined);
}

// A regular file of the user's own, not a link: what another account leaves
// at a name is never taken for a copy of the user's.
bool isOwnFile(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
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

QByteArray fileNumbers(const struct stat &file)
{
    return QByteArray::number(quint64(file.st_dev)) + '-' + QByteArray::number(quint64(file.st_ino));
}

QByteArray copyInKeepFolder(const QByteArray &keepFolder, const QByteArray &name, const struct stat &file)
{
    return keepFolder + '/' + name.left(180) + '.' + fileNumbers(file) + kCopySuffix;
}

// A link in the keep folder, named by the file's numbers alone, leads to its
// copy from every name of the file, in any folder.
QByteArray copyIndex(const QByteArray &keepFolder, const struct stat &file)
{
    return keepFolder + '/' + fileNumbers(file) + kCopySuffix;
}

std::optional<QByteArray> indexedCopy(const QByteArray &index)
{
    // The link read is the link whose owner was examined.
    const Descriptor link(::open(index.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!link.valid() || ::fstat(link.get(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    const std::optional<QByteArray> target = linkTarget(link.get(), "");
    if (!target || !target->endsWith(kCopySuffix) || !isOwnFile(*target))
        return std::nullopt;
    return target;
}

// Makes the copy's index, replacing one an older copy left; the index, or
// empty when none could be made. A copy without one is still found from the
// name it was made for.
QByteArray indexCopy(const QByteArray &keepFolder, const struct stat &file, const QByteArray &copy)
{
    if (keepFolder.isEmpty())
        return {};
    const QByteArray target = copy.startsWith('/') ? copy : currentFolder() + '/' + copy;
    const QByteArray index = copyIndex(keepFolder, file);
    const QByteArray made = makeUnique(keepFolder, fileNumbers(file), [&target](const QByteArray &candidate) {
        return ::symlink(target.constData(), candidate.constData()) == 0;
    });
    if (made.isEmpty())
        return {};
    if (::rename(made.constData(), index.constData()) != 0) {
        ::unlink(made.constData());
        return {};
    }
    return index;
}

// The copy of the old content of the file at path (no link) beside it, or,
// for an existing file, in the keep folder or through its index there.
std::optional<QByteArray> keptCopyOf(const QByteArray &path, const QByteArray &keepFolder)
{
    const QByteArray name = nameOfSystemPath(path);
    if (name.isEmpty())
        return std::nullopt;
    if (const QByteArray beside = copyBeside(folderOfSystemPath(path), name); isOwnFile(beside))
        return beside;
    struct stat info {};
    if (keepFolder.isEmpty() || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    if (const QByteArray kept = copyInKeepFolder(keepFolder, name, info); isOwnFile(kept))
        return kept;
    return indexedCopy(copyIndex(keepFolder, info));
}

// The access control list (with the mode) and the extended attributes of
// one file given to another; false when any of them could not be.
bool copyAccess(const QByteArray &fromPath, int from, const QByteArray &toPath, int to)
{
    return ::perm_copy_fd(fromPath.constData(), from, toPath.constData(), to, nullptr) == 0
           && ::attr_copy_fd(fromPath.constData(), from, toPath.constData(), to, nullptr, nullptr) == 0;
}

// A new file in the folder, under a name of its own. Beside the document it
// is readable by whoever may read the document and no one else: its group
// and access list where the writer can give both, else the user alone, as a
// copy away from the document always is. Invalid, with errno set by the
// creation, when no file could be made there.
Descriptor createCopy(const QByteArray &folder, const QByteArray &name, const QByteArray &filePath, int file,
                      const struct stat &old, bool beside, QByteArray &path)
{
    Descriptor copy = createUnique(folder, name, 0600, path);
    if (!copy.valid() || !beside)
        return copy;
    struct stat made {};
    const bool sameAccess = ::fstat(copy.get(), &made) == 0
                            && (made.st_gid == old.st_gid || ::fchown(copy.get(), uid_t(-1), old.st_gid) == 0)
                            && copyAccess(filePath, file, path, copy.get());
    // Set-id bits do not belong on a copy.
    ::fchmod(copy.get(), sameAccess ? old.st_mode & 0777 : 0600);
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
    : m_keepFolder(keepFolder), m_sync(sync), m_kind(kind)
{
    FollowedPath followed = kind == Kind::Document ? followTrustedLinks(path) : FollowedPath{path, {}, 0};
    m_path = std::move(followed.path);
    m_refusedLink = std::move(followed.refused);
    m_linkOwner = followed.owner;
    m_folder = folderOfSystemPath(m_path);
    m_name = nameOfSystemPath(m_path);
}

FileWriter::Result FileWriter::write(const QByteArray &bytes) const
{
    if (m_name.isEmpty())
        return {};
    if (m_kind == Kind::OwnFile)
        return replaceOwnFile(bytes) == Replaced::Written ? Outcome::Written : Outcome::Failed;
    if (!m_refusedLink.isEmpty()) {
        Result refused(Outcome::LinkRefused);
        refused.link = m_refusedLink;
        refused.linkOwner = accountName(m_linkOwner);
        return refused;
    }
    // A copy left by a save that did not finish may hold the only whole
    // content there is: the user judges it before the document is saved again.
    if (const std::optional<QByteArray> earlier = keptCopyOf(m_path, m_keepFolder))
        return {Outcome::CopyInTheWay, *earlier};
    // Only a document its writer may write is replaced. The file written is
    // the file examined: one descriptor from here to the last write.
    struct stat old {};
    const bool exists = ::lstat(m_path.constData(), &old) == 0;
    if ((!exists && errno != ENOENT) || (exists && !S_ISREG(old.st_mode)))
        return {};
    Descriptor file;
    if (exists) {
        struct stat opened {};
        file = Descriptor(::open(m_path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid() || ::fstat(file.get(), &opened) != 0 || identityOf(opened) != identityOf(old))
            return {};
    }
    reach(Stage::Examined);
    switch (replace(bytes, file.get(), exists ? &old : nullptr)) {
    case Replaced::Written:
        return {Outcome::Written, {}};
    case Replaced::Failed:
        return {};
    case Replaced::InPlace:
        break;
    }
    return writeInPlace(bytes, file, old);
}

std::optional<QByteArray> FileWriter::keptCopy(const QByteArray &path, const QByteArray &keepFolder)
{
    return keptCopyOf(linkChain(path).constLast(), keepFolder);
}

// The program's own file is replaced, never written through, and only where
// nothing or a plain file of the user's own holds its name; it ends the
// user's alone, whatever was there.
FileWriter::Replaced FileWriter::replaceOwnFile(const QByteArray &bytes) const
{
    struct stat old {};
    const bool exists = ::lstat(m_path.constData(), &old) == 0;
    if ((!exists && errno != ENOENT) || (exists && (!S_ISREG(old.st_mode) || old.st_uid != ::geteuid())))
        return Replaced::Failed;
    reach(Stage::Examined);
    QByteArray temporary;
    Descriptor file = createUnique(m_folder, m_name, 0600, temporary);
    if (!file.valid())
        return Replaced::Failed;
    return renameOver(file, temporary, bytes, 0600, exists ? &old : nullptr);
}

// The new content in a new file renamed over the old. InPlace tells that this
// would not keep the document as it is, or could not start, while writing in
// place still may.
FileWriter::Replaced FileWriter::replace(const QByteArray &bytes, int source, const struct stat *old) const
{
    if (old && old->st_nlink > 1)
        return Replaced::InPlace;
    QByteArray temporary;
    Descriptor file = createUnique(m_folder, m_name, 0666, temporary);
    if (!file.valid())
        return old ? Replaced::InPlace : Replaced::Failed;
    if (old) {
        struct stat made {};
        const bool examined = ::fstat(file.get(), &made) == 0;
        if (!examined
            || ((made.st_uid != old->st_uid || made.st_gid != old->st_gid)
                && ::fchown(file.get(), old->st_uid, old->st_gid) != 0)
            || !copyAccess(m_path, source, temporary, file.get())) {
            ::unlink(temporary.constData());
            return examined ? Replaced::InPlace : Replaced::Failed;
        }
    }
    return renameOver(file, temporary, bytes, old ? old->st_mode & 07777 : 0, old);
}

// Writes the bytes into the new file, gives it the mode (none: as made) and
// renames it over the name while that still holds the file examined, or
// nothing where there was none.
FileWriter::Replaced FileWriter::renameOver(Descriptor &file, const QByteArray &temporary, const QByteArray &bytes,
                                            mode_t mode, const struct stat *old) const
{
    // The mode last: a write, like a change of owner or access list, clears
    // the set-id bits.
    bool done = writeAt(file.get(), bytes.constData(), bytes.size(), 0) && (!mode || ::fchmod(file.get(), mode) == 0)
                && (!m_sync || ::fsync(file.get()) == 0) && file.close();
    if (done) {
        reach(Stage::Replacing);
        done = stillAt(m_path, old) && ::rename(temporary.constData(), m_path.constData()) == 0;
    }
    if (!done) {
        ::unlink(temporary.constData());
        return Replaced::Failed;
    }
    // Until its new entry in the folder is on the disk, a crash can bring the
    // old file back: the write is not done, though the new content stands.
    return !m_sync || syncFolder(m_folder) ? Replaced::Written : Replaced::Failed;
}

FileWriter::Result FileWriter::writeInPlace(const QByteArray &bytes, Descriptor &document, const struct stat &old) const
{
    const int file = document.get();
    // The copy takes its fixed name only once it holds the whole old content
    // on the disk, so that no crash leaves a part of it under that name. It
    // goes beside the document only where nothing holds that name: what
    // another account put there is not the user's to move.
    QByteArray copyPath = copyBeside(m_folder, m_name);
    QByteArray unfinished;
    Descriptor copy;
    struct stat there {};
    if (::lstat(copyPath.constData(), &there) != 0 && errno == ENOENT)
        copy = createCopy(m_folder, m_name, m_path, file, old, true, unfinished);
    if (!copy.valid() && !m_keepFolder.isEmpty()) {
        copyPath = copyInKeepFolder(m_keepFolder, m_name, old);
        copy = createCopy(m_keepFolder, m_name, m_path, file, old, false, unfinished);
    }
    if (!copy.valid())
        return {};
    qint64 oldSize = 0;
    if (!copyAll(file, copy.get(), oldSize) || (m_sync && ::fsync(copy.get()) != 0)) {
        ::unlink(unfinished.constData());
        return {};
    }
    reach(Stage::CopyMade);
    if (!nameCopy(unfinished, copyPath)) {
        const bool taken = errno == EEXIST && isOwnFile(copyPath);
        ::unlink(unfinished.constData());
        return taken ? Result{Outcome::CopyInTheWay, copyPath} : Result{};
    }
    const QByteArray index = indexCopy(m_keepFolder, old, copyPath);
    const auto removeCopy = [&copyPath, &index] {
        ::unlink(copyPath.constData());
        if (!index.isEmpty())
            ::unlink(index.constData());
    };
    const QByteArray copyFolder = folderOfSystemPath(copyPath);
    if (m_sync
        && (!syncFolder(copyFolder) || (!index.isEmpty() && m_keepFolder != copyFolder && !syncFolder(m_keepFolder)))) {
        removeCopy();
        return {};
    }
    reach(Stage::CopyKept);

    bool written = true;
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 part = std::min(kPart, bytes.size() - done);
        written = writeAt(file, bytes.constData() + done, part, off_t(done));
        done += part;
        if (written && done < bytes.size())
            reach(Stage::PartWritten);
    }
    if (written) {
        reach(Stage::BeforeCut);
        written = ::ftruncate(file, off_t(bytes.size())) == 0;
    }
    if (written) {
        reach(Stage::BeforeSync);
        written = !m_sync || ::fsync(file) == 0;
    }
    if (written) {
        // A file that reports an error as it closes keeps the copy: which
        // content it holds is not known.
        if (!document.close())
            return {Outcome::CopyKept, copyPath};
        removeCopy();
        return {Outcome::Written, {}};
    }
    // The old content goes back; only then may its copy go.
    qint64 restored = 0;
    if (copyAll(copy.get(), file, restored) && restored == oldSize && ::ftruncate(file, off_t(oldSize)) == 0
        && (!m_sync || ::fsync(file) == 0)) {
        removeCopy();
        return {};
    }
    return {Outcome::CopyKept, copyPath};
}

} // namespace platform
