#include "platform/folderitem.h"

#include "platform/filetype.h"
#include "platform/filewriter.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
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
    const QByteArray absolute = path.startsWith('/') ? path : QFile::encodeName(services().appFolder()) + '/' + path;
    FolderItem item(QDir::cleanPath(QFile::decodeName(absolute)));
    item.m_system = cleanSystemPath(absolute);
    return item;
}

FolderItem FolderItem::child(const QString &name) const
{
    FolderItem item(QDir(m_path).filePath(name));
    if (!m_system.isEmpty())
        item.m_system = m_system + '/' + QFile::encodeName(name);
    return item;
}

namespace {
// In the order of QDir::Name, sorted here: QDir's own sort looks at each
// entry through a QFileInfo and takes longer than the rest of the listing.
QStringList listing(const QString &path)
{
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

std::optional<FolderItem> FolderItem::item(int position) const
{
    if (!isFolder() || position < 1)
        return std::nullopt;
    const QStringList names = listing(m_path);
    if (position > names.size())
        return std::nullopt;
    return child(names.at(position - 1));
}

std::vector<FolderItem> FolderItem::items() const
{
    std::vector<FolderItem> all;
    if (!isFolder())
        return all;
    const QStringList names = listing(m_path);
    const QDir folder(m_path);
    all.reserve(size_t(names.size()));
    for (const QString &name : names)
        all.push_back(FolderItem(folder.filePath(name)));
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
    return QString::fromLatin1(systemPath());
}

QByteArray cleanSystemPath(const QByteArray &path)
{
    // Cleaned byte by byte: "/", "." and ".." are ASCII, and no byte of a
    // longer UTF-8 sequence is.
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

QByteArray currentFolder()
{
    char *here = ::getcwd(nullptr, 0);
    const QByteArray path = here ? QByteArray(here) : QFile::encodeName(QDir::currentPath());
    std::free(here);
    return path;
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
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("folder");
    if (info.isFile() && name().endsWith(QLatin1String(".kq4"), Qt::CaseInsensitive))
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

bool FolderItem::openForReading(QFile &file) const
{
    if (m_path.isEmpty())
        return false;
    const int fd = ::open(systemPath().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool FolderItem::isFolder() const
{
    return QFileInfo(m_path).isDir();
}

bool FolderItem::createAsFolder() const
{
    return QDir().mkpath(m_path);
}

bool FolderItem::remove() const
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return QDir().rmdir(m_path);
    return QFile::remove(m_path);
}

Picture FolderItem::openAsPicture() const
{
    const QFileInfo info(m_path);
    if (!info.isFile())
        return {};
    QImageReader reader(m_path);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return std::make_shared<QImage>(std::move(image));
}

bool FolderItem::writeAtomically(const QByteArray &bytes, Sync sync) const
{
    if (m_path.isEmpty())
        return false;
    const FileWriter writer(QFile::encodeName(absolutePath()), QFile::encodeName(services().appFolder()),
                            sync == Sync::ToDisk);
    return writer.write(bytes);
}

} // namespace platform
