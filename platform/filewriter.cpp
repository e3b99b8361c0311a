#include "platform/filewriter.h"

#include "platform/descriptor.h"
#include "platform/paths.h"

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

void reach(FileWriter::Stage stage)
{
    if (FileWriter::stageHook)
        FileWriter::stageHook(stage);
}

// Makes something under a new name "<stem>.zellaro-XXXXXX" in the folder,
// which no file had, through make(candidate); the name made, or empty with
// errno set by the last try. The program's name in it says whose a leftover is.
template <typename Make>
QByteArray makeUnique(const QByteArray &stem, Make make)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Short enough for any file system's longest name.
        QByteArray candidate = stem.left(200) + ".zellaro-";
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        if (make(candidate))
            return candidate;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// A new file in the folder; mode is all it grants, whatever it is given later.
Descriptor createUnique(int folder, const QByteArray &stem, mode_t mode, QByteArray &name)
{
    int fd = -1;
    name = makeUnique(stem, [&fd, folder, mode](const QByteArray &candidate) {
        fd = ::openat(folder, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd >= 0;
    });
    if (fd >= 0)
        reach(FileWriter::Stage::Created);
    return Descriptor(fd);
}

// Whether the name still holds the file examined, or still nothing when
// there was none: a rename never writes through a link, but must not
// replace what was put there meanwhile.
bool stillAt(int folder, const QByteArray &name, const struct stat *examined)
{
    struct stat now {};
    if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return !examined && errno == ENOENT;
    return examined && identityOf(now) == identityOf(*examined);
}

// A kept copy is a regular file of the user's own with no other name: what
// another account leaves at a name, or links there to a file of the user's,
// is never taken for one.
bool isOwnCopy(int folder, const QByteArray &name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::geteuid() && info.st_nlink == 1;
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
// cannot be read, or a file system that syncs no folders, is left as it is.
bool syncFolder(int folder)
{
    const Descriptor handle(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid())
        return true;
    return ::fsync(handle.get()) == 0 || errno == EINVAL || errno == EOPNOTSUPP;
}

// The kept copy's name says whose copy it is and of what; a name cut to fit
// any file system's longest.
constexpr char kCopySuffix[] = ".zellaro-before-save";

QByteArray copyBeside(const QByteArray &name)
{
    return name.left(200) + kCopySuffix;
}

QByteArray fileNumbers(const struct stat &file)
{
    return QByteArray::number(quint64(file.st_dev)) + '-' + QByteArray::number(quint64(file.st_ino));
}

QByteArray copyInKeepFolder(const QByteArray &name, const struct stat &file)
{
    return name.left(180) + '.' + fileNumbers(file) + kCopySuffix;
}

// A link in the keep folder, named by the file's numbers alone, leads to its
// copy from every name of the file, in any folder.
QByteArray copyIndex(const struct stat &file)
{
    return fileNumbers(file) + kCopySuffix;
}

// A kept copy where it was found: in the document's folder or the keep
// folder, or in the folder its index leads to, which it then holds open.
struct FoundCopy {
    int folder = -1;
    QByteArray name;
    QByteArray path;
    Descriptor held{-1};
};

// The user's own link, read as examined.
std::optional<QByteArray> ownLinkTarget(int folder, const QByteArray &name)
{
    const Descriptor link(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!link.valid() || ::fstat(link.get(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return linkTarget(link.get(), "");
}

std::optional<FoundCopy> indexedCopy(int keep, const QByteArray &index)
{
    const std::optional<QByteArray> target = ownLinkTarget(keep, index);
    if (!target || !target->endsWith(kCopySuffix))
        return std::nullopt;
    WalkedPath copy = walkToName(*target, LastLink::Keep);
    if (!copy.folder.valid() || !isOwnCopy(copy.folder.get(), copy.name))
        return std::nullopt;
    const int folder = copy.folder.get();
    return FoundCopy{folder, copy.name, *target, std::move(copy.folder)};
}

// Makes the copy's index, replacing one an older copy left; the index's name,
// or empty when none could be made. A copy without one is still found from
// the name it was made for.
QByteArray indexCopy(int keep, const struct stat &file, const QByteArray &copy)
{
    if (keep < 0)
        return {};
    const QByteArray index = copyIndex(file);
    const QByteArray made = makeUnique(fileNumbers(file), [keep, &copy](const QByteArray &candidate) {
        return ::symlinkat(copy.constData(), keep, candidate.constData()) == 0;
    });
    if (made.isEmpty())
        return {};
    if (::renameat(keep, made.constData(), keep, index.constData()) != 0) {
        ::unlinkat(keep, made.constData(), 0);
        return {};
    }
    return index;
}

// The copy of the old content of the file at the walked name beside it, or,
// for an existing file, in the keep folder or through its index there.
std::optional<FoundCopy> keptCopyOf(const WalkedPath &file, int keep, const QByteArray &keepFolder)
{
    if (!file.folder.valid())
        return std::nullopt;
    const int folder = file.folder.get();
    if (const QByteArray beside = copyBeside(file.name); isOwnCopy(folder, beside))
        return FoundCopy{folder, beside, joinedSystemPath(file.folderPath, beside)};
    struct stat info {};
    if (keep < 0 || ::fstatat(folder, file.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (const QByteArray kept = copyInKeepFolder(file.name, info); isOwnCopy(keep, kept))
        return FoundCopy{keep, kept, joinedSystemPath(keepFolder, kept)};
    return indexedCopy(keep, copyIndex(info));
}

// An index leads to its copy by an absolute path, from wherever it is read.
QByteArray absolute(const QByteArray &folder)
{
    return folder.isEmpty() || folder.startsWith('/') ? folder : joinedSystemPath(currentFolder(), folder);
}

Descriptor openKeepFolder(const QByteArray &keepFolder)
{
    return Descriptor(keepFolder.isEmpty() ? -1 : ::open(keepFolder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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
Descriptor createCopy(int folder, const QByteArray &name, const QByteArray &filePath, int file,
                      const struct stat &old, bool beside, QByteArray &made)
{
    Descriptor copy = createUnique(folder, name, 0600, made);
    if (!copy.valid() || !beside)
        return copy;
    struct stat info {};
    const bool sameAccess = ::fstat(copy.get(), &info) == 0
                            && (info.st_gid == old.st_gid || ::fchown(copy.get(), uid_t(-1), old.st_gid) == 0)
                            && copyAccess(filePath, file, made, copy.get());
    // Set-id bits do not belong on a copy.
    ::fchmod(copy.get(), sameAccess ? old.st_mode & 0777 : 0600);
    return copy;
}

// Gives the finished copy its fixed name, never over a file of that name:
// whatever stands there is the user's to judge. False with errno EEXIST then.
bool nameCopy(int folder, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot rename so can still make a second name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return false;
    ::unlinkat(folder, from.constData(), 0);
    return true;
}

// Renames a new file over the name while that still holds the file
// examined; where there was none, never over what came meanwhile.
bool renameInto(int folder, const QByteArray &from, const QByteArray &to, const struct stat *old)
{
    if (!old) {
        if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
    return stillAt(folder, to, old) && ::renameat(folder, from.constData(), folder, to.constData()) == 0;
}

// Written in parts, each a stage a crash may stop at.
constexpr qint64 kPart = 1 << 20;

} // namespace

FileWriter::FileWriter(const QByteArray &path, const QByteArray &keepFolder, bool sync, Kind kind)
    : m_target(walkToName(path, kind == Kind::Document ? LastLink::Follow : LastLink::Keep)),
      m_keepFolder(absolute(keepFolder)), m_keep(openKeepFolder(keepFolder)), m_sync(sync), m_kind(kind)
{
}

FileWriter::Result FileWriter::write(const QByteArray &bytes) const
{
    if (!m_target.refused.isEmpty()) {
        Result refused(Outcome::LinkRefused);
        refused.link = m_target.refused;
        refused.linkOwner = accountName(m_target.owner);
        return refused;
    }
    if (!m_target.folder.valid())
        return {};
    reach(Stage::Walked);
    if (m_kind == Kind::OwnFile)
        return replaceOwnFile(bytes) == Replaced::Written ? Outcome::Written : Outcome::Failed;
    // A copy left by a save that did not finish may hold the only whole
    // content there is: the user judges it before the document is saved again.
    if (const std::optional<FoundCopy> earlier = keptCopyOf(m_target, m_keep.get(), m_keepFolder))
        return {Outcome::CopyInTheWay, earlier->path};
    // Only a document its writer may write is replaced. The file written is
    // the file examined: one descriptor from here to the last write.
    const int folder = m_target.folder.get();
    struct stat old {};
    const bool exists = ::fstatat(folder, m_target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if ((!exists && errno != ENOENT) || (exists && !S_ISREG(old.st_mode)))
        return {};
    reach(Stage::Checked);
    Descriptor file;
    if (exists) {
        struct stat opened {};
        file = Descriptor(::openat(folder, m_target.name.constData(),
                                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
    const WalkedPath file = walkToName(path);
    reach(Stage::Walked);
    const Descriptor keep = openKeepFolder(keepFolder);
    const std::optional<FoundCopy> copy = keptCopyOf(file, keep.get(), absolute(keepFolder));
    return copy ? std::optional(copy->path) : std::nullopt;
}

bool FileWriter::removeKeptCopy(const QByteArray &path, const QByteArray &keepFolder)
{
    const WalkedPath file = walkToName(path);
    const Descriptor keep = openKeepFolder(keepFolder);
    const std::optional<FoundCopy> copy = keptCopyOf(file, keep.get(), absolute(keepFolder));
    if (!copy)
        return true;
    if (::unlinkat(copy->folder, copy->name.constData(), 0) != 0)
        return false;
    // Its index, unless another copy has taken it since.
    struct stat info {};
    if (keep.valid() && ::fstatat(file.folder.get(), file.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        const QByteArray index = copyIndex(info);
        if (ownLinkTarget(keep.get(), index) == copy->path)
            ::unlinkat(keep.get(), index.constData(), 0);
    }
    return true;
}

// The program's own file is replaced, never written through, and only where
// nothing or a plain file of the user's own holds its name; it ends the
// user's alone, whatever was there.
FileWriter::Replaced FileWriter::replaceOwnFile(const QByteArray &bytes) const
{
    struct stat old {};
    const bool exists = ::fstatat(m_target.folder.get(), m_target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if ((!exists && errno != ENOENT) || (exists && (!S_ISREG(old.st_mode) || old.st_uid != ::geteuid())))
        return Replaced::Failed;
    reach(Stage::Examined);
    QByteArray temporary;
    Descriptor file = createUnique(m_target.folder.get(), m_target.name, 0600, temporary);
    if (!file.valid())
        return Replaced::Failed;
    return renameOver(file, temporary, bytes, 0600, exists ? &old : nullptr);
}

// The new content in a new file renamed over the old. InPlace tells that this
// would not keep the document as it is, or could not start, while writing in
// place still may. A file that replaces another is the user's alone until it
// takes that file's owner, group, access list and mode, so that it never
// grants more than the file it replaces.
FileWriter::Replaced FileWriter::replace(const QByteArray &bytes, int source, const struct stat *old) const
{
    if (old && old->st_nlink > 1)
        return Replaced::InPlace;
    const int folder = m_target.folder.get();
    QByteArray temporary;
    Descriptor file = createUnique(folder, m_target.name, old ? 0600 : 0666, temporary);
    if (!file.valid())
        return old ? Replaced::InPlace : Replaced::Failed;
    if (old) {
        struct stat made {};
        const bool examined = ::fstat(file.get(), &made) == 0;
        if (!examined
            || ((made.st_uid != old->st_uid || made.st_gid != old->st_gid)
                && ::fchown(file.get(), old->st_uid, old->st_gid) != 0)
            || !copyAccess(m_target.path(), source, joinedSystemPath(m_target.folderPath, temporary), file.get())) {
            ::unlinkat(folder, temporary.constData(), 0);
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
    const int folder = m_target.folder.get();
    // The mode last: a write, like a change of owner or access list, clears
    // the set-id bits.
    bool done = writeAt(file.get(), bytes.constData(), bytes.size(), 0) && (!mode || ::fchmod(file.get(), mode) == 0)
                && (!m_sync || ::fsync(file.get()) == 0) && file.close();
    if (done) {
        reach(Stage::Replacing);
        done = renameInto(folder, temporary, m_target.name, old);
    }
    if (!done) {
        ::unlinkat(folder, temporary.constData(), 0);
        return Replaced::Failed;
    }
    // Until its new entry in the folder is on the disk, a crash can bring the
    // old file back: the write is not done, though the new content stands.
    return !m_sync || syncFolder(folder) ? Replaced::Written : Replaced::Failed;
}

FileWriter::Result FileWriter::writeInPlace(const QByteArray &bytes, Descriptor &document, const struct stat &old) const
{
    const int file = document.get();
    const int keep = m_keep.get();
    // The copy takes its fixed name only once it holds the whole old content
    // on the disk, so that no crash leaves a part of it under that name. It
    // goes beside the document only where nothing holds that name: what
    // another account put there is not the user's to move.
    int copyFolder = m_target.folder.get();
    QByteArray copyName = copyBeside(m_target.name);
    QByteArray copyPath = joinedSystemPath(m_target.folderPath, copyName);
    QByteArray unfinished;
    Descriptor copy;
    struct stat there {};
    if (::fstatat(copyFolder, copyName.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        copy = createCopy(copyFolder, m_target.name, m_target.path(), file, old, true, unfinished);
    if (!copy.valid() && keep >= 0) {
        copyFolder = keep;
        copyName = copyInKeepFolder(m_target.name, old);
        copyPath = joinedSystemPath(m_keepFolder, copyName);
        copy = createCopy(keep, m_target.name, m_target.path(), file, old, false, unfinished);
    }
    if (!copy.valid())
        return {};
    qint64 oldSize = 0;
    if (!copyAll(file, copy.get(), oldSize) || (m_sync && ::fsync(copy.get()) != 0)) {
        ::unlinkat(copyFolder, unfinished.constData(), 0);
        return {};
    }
    reach(Stage::CopyMade);
    if (!nameCopy(copyFolder, unfinished, copyName)) {
        const bool taken = errno == EEXIST && isOwnCopy(copyFolder, copyName);
        ::unlinkat(copyFolder, unfinished.constData(), 0);
        return taken ? Result{Outcome::CopyInTheWay, copyPath} : Result{};
    }
    const QByteArray index = indexCopy(keep, old, copyPath);
    const auto removeCopy = [copyFolder, &copyName, keep, &index] {
        ::unlinkat(copyFolder, copyName.constData(), 0);
        if (!index.isEmpty())
            ::unlinkat(keep, index.constData(), 0);
    };
    if (m_sync && (!syncFolder(copyFolder) || (!index.isEmpty() && keep != copyFolder && !syncFolder(keep)))) {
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
