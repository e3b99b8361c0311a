#include "platform/folderitem.h"

#include "platform/filetype.h"
#include "platform/filewriter.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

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

FolderItem FolderItem::child(const QString &name) const
{
    return FolderItem(QDir(m_path).filePath(name));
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

int FolderItem::count() const
{
    if (!isFolder())
        return 0;
    return int(listing(m_path).size());
}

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

QString FolderItem::pathBytes() const
{
    return QString::fromLatin1(QFile::encodeName(absolutePath()));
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
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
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
