/*
 * Wraps a path held as text and, when known, as the file system's own bytes, which every system
 * call uses through systemPath. Relative paths, whether text or bytes, are taken under the app
 * folder. Folder listings sort the raw names by their decoded text and then by their bytes, so
 * item(position) counts in the same order items() returns. Writes, kept copies and their removal
 * go through FileWriter, with the keep folder encoded to bytes.
 */
#include "platform/folderitem.h"

#include "platform/descriptor.h"
#include "platform/filetype.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FolderItem FolderItem::inAppFolder(const QString &name)
{
    return FolderItem(QDir(services().appFolder()).filePath(name));
}

std::optional<FolderItem> FolderItem::fromPath(const QString &path)
{
    // A NUL is refused because a system call would cut the name there.
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    if (QDir::isRelativePath(path))
        return FolderItem(QDir(services().appFolder()).filePath(path));
    return FolderItem(QDir::cleanPath(path));
}

std::optional<FolderItem> FolderItem::fromSystemPath(const QByteArray &path)
{
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    // m_system keeps the given bytes, through cleanSystemPath, so a name that does not decode
    // cleanly still reaches its own file; the text is for display.
    const QByteArray absolute = path.startsWith('/') ? path : QFile::encodeName(services().appFolder()) + '/' + path;
    FolderItem item(QDir::cleanPath(QFile::decodeName(absolute)));
    item.m_system = cleanSystemPath(absolute);
    return item;
}

FolderItem FolderItem::child(const QString &name) const
{
    // The bytes grow only when the parent has them; otherwise systemPath encodes the whole text
    // path later.
    FolderItem item(QDir(m_path).filePath(name));
    if (!m_system.isEmpty())
        item.m_system = m_system + '/' + QFile::encodeName(name);
    return item;
}

namespace {
// The names as the file system's bytes, which need not be valid UTF-8, in
// the order of QDir::Name: by their text, then by their bytes where two
// texts are alike.
std::vector<QByteArray> listing(const QByteArray &folder)
{
    struct Named {
        QString text;
        QByteArray bytes;
    };
    std::vector<Named> names;
    // A folder that cannot be opened lists as empty; readdir's own order is not kept.
    if (DIR *stream = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(stream)) {
            const QByteArray bytes(entry->d_name);
            if (bytes != "." && bytes != "..")
                names.push_back({QFile::decodeName(bytes), bytes});
        }
        ::closedir(stream);
    }
    // Two names that decode to the same text still get a fixed order from their bytes, so
    // positions stay the same between calls on an unchanged folder.
    std::sort(names.begin(), names.end(), [](const Named &a, const Named &b) {
        return a.text != b.text ? a.text < b.text : a.bytes < b.bytes;
    });
    std::vector<QByteArray> sorted;
    sorted.reserve(names.size());
    for (Named &name : names)
        sorted.push_back(std::move(name.bytes));
    return sorted;
}
} // namespace

FolderItem FolderItem::listed(const QDir &folder, const QByteArray &name) const
{
    FolderItem item(folder.filePath(QFile::decodeName(name)));
    item.m_system = systemPath() + '/' + name;
    return item;
}

std::optional<FolderItem> FolderItem::item(int position) const
{
    // Positions count from 1: with three names, 1 gives names[0] and 3 gives names[2], while 0 or
    // 4 gives nullopt. The folder is listed anew on each call.
    if (!isFolder() || position < 1)
        return std::nullopt;
    const std::vector<QByteArray> names = listing(systemPath());
    if (size_t(position) > names.size())
        return std::nullopt;
    return listed(QDir(m_path), names.at(size_t(position) - 1));
}

std::vector<FolderItem> FolderItem::items() const
{
    std::vector<FolderItem> all;
    if (!isFolder())
        return all;
    const std::vector<QByteArray> names = listing(systemPath());
    const QDir folder(m_path);
    all.reserve(names.size());
    for (const QByteArray &name : names)
        all.push_back(listed(folder, name));
    return all;
}

QString FolderItem::name() const
{
    return QFileInfo(m_path).fileName();
}

QString FolderItem::absolutePath() const
{
    return QFileInfo(m_path).absoluteFilePath();
}

QByteArray FolderItem::systemPath() const
{
    return m_system.isEmpty() ? QFile::encodeName(absolutePath()) : m_system;
}

QString FolderItem::pathBytes() const
{
    // Each byte becomes one Latin-1 character, so nativePath's toLatin1 gets the same bytes back:
    // byte 0xE9 becomes U+00E9 and returns as 0xE9.
    return QString::fromLatin1(systemPath());
}

QByteArray nativePath(const QString &pathBytes)
{
    if (pathBytes.isEmpty() || pathBytes.contains(QChar(0)))
        return {};
    const QByteArray path = pathBytes.toLatin1();
    if (path.startsWith('/'))
        return path;
    return QFile::encodeName(services().appFolder()) + '/' + path;
}

QString FolderItem::typeName() const
{
    struct stat info {};
    // stat follows links, so a link reports the type of what it leads to.
    if (m_path.isEmpty() || ::stat(systemPath().constData(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISREG(info.st_mode) && name().endsWith(QLatin1String(".kq4"), Qt::CaseInsensitive))
        return QStringLiteral("zellaro/texture");
    return QStringLiteral("special/any");
}

bool FolderItem::exists() const
{
    struct stat info {};
    return !m_path.isEmpty() && ::stat(systemPath().constData(), &info) == 0;
}

bool FolderItem::isFile() const
{
    struct stat info {};
    return !m_path.isEmpty() && ::stat(systemPath().constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderItem::openForReading(QFile &file, QIODevice::OpenMode mode) const
{
    return open(file, mode, false);
}

bool FolderItem::openOwnForReading(QFile &file, QIODevice::OpenMode mode) const
{
    return open(file, mode, true);
}

bool FolderItem::open(QFile &file, QIODevice::OpenMode mode, bool ownOnly) const
{
    if (m_path.isEmpty())
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO; ownOnly adds O_NOFOLLOW, refusing a link
    // as the last name.
    Descriptor fd(::open(systemPath().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (ownOnly ? O_NOFOLLOW : 0)));
    struct stat info {};
    // fstat on the open descriptor checks the very file that will be read, whatever the name holds
    // by then.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || (ownOnly && info.st_uid != ::geteuid())
        || !file.open(fd.get(), QIODevice::ReadOnly | mode, QFileDevice::AutoCloseHandle))
        return false;
    // The descriptor now belongs to file, which closes it itself (AutoCloseHandle); on any earlier
    // failure it stays with fd.
    fd.release();
    return true;
}

bool FolderItem::isFolder() const
{
    struct stat info {};
    return !m_path.isEmpty() && ::stat(systemPath().constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderItem::createAsFolder() const
{
    // Without bytes, mkpath makes missing parents too; with bytes, only the last folder is made,
    // and one already there counts as made.
    if (m_system.isEmpty())
        return QDir().mkpath(m_path);
    return isFolder() || ::mkdir(m_system.constData(), 0777) == 0;
}

bool FolderItem::remove() const
{
    if (m_path.isEmpty())
        return false;
    const QByteArray path = systemPath();
    return isFolder() ? ::rmdir(path.constData()) == 0 : ::unlink(path.constData()) == 0;
}

Picture FolderItem::openAsPicture() const
{
    QFile file;
    if (!openForReading(file))
        return {};
    QImageReader reader(&file);
    // The format comes from the content, not the name's extension.
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return std::make_shared<QImage>(std::move(image));
}

FileWriter::Result FolderItem::writeAtomically(const QByteArray &bytes, const QString &keepFolder, Sync sync) const
{
    if (m_path.isEmpty())
        return {};
    // Written as a document: the Result tells whether a kept copy stands in the way or holds the
    // old content.
    return FileWriter(systemPath(), QFile::encodeName(keepFolder), sync == Sync::ToDisk).write(bytes);
}

bool FolderItem::writeOwnFile(const QByteArray &bytes, Sync sync) const
{
    // The bool conversion is true only for Outcome::Written; no keep folder is given.
    return !m_path.isEmpty()
           && FileWriter(systemPath(), {}, sync == Sync::ToDisk, FileWriter::Kind::OwnFile).write(bytes);
}

std::optional<QString> FolderItem::keptCopy(const QString &keepFolder) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> copy = FileWriter::keptCopy(systemPath(), QFile::encodeName(keepFolder));
    return copy ? std::optional(QFile::decodeName(*copy)) : std::nullopt;
}

bool FolderItem::removeKeptCopy(const QString &keepFolder) const
{
    // An empty path has no copy, so there is nothing left in place and the answer is true.
    return m_path.isEmpty() || FileWriter::removeKeptCopy(systemPath(), QFile::encodeName(keepFolder));
}

} // namespace platform
