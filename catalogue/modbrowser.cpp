#include "catalogue/modbrowser.h"

#include "core/documentfile.h"
#include "core/snapshots.h"
#include "platform/ownfiles.h"
#include "platform/services.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace modbrowser {

platform::FolderItem cartella;
QString cartpa;
int qbrow = 0;
std::vector<int> qitem(1, 0);
std::vector<Picture> miniatura(1);
int qpoint = 0;
int qelimina = 0;
Picture disegnino;
int qundo = 0;
std::vector<QString> entryNames(1);
QString selectedName;

platform::FolderItem tempSnapshot()
{
    return platform::FolderItem::inAppFolder(QString::fromLatin1(Globali::kTempFile));
}

void initialise()
{
    cartella = platform::FolderItem();
    cartpa.clear();
    qbrow = 0;
    qitem.assign(1, 0);
    miniatura.assign(1, Picture());
    qpoint = 0;
    qelimina = 0;
    disegnino.reset();
    qundo = 0;
    entryNames.assign(1, QString());
    selectedName.clear();
}

bool readTempSnapshot()
{
    // A file it cannot open, a link or another account's file leaves the
    // document as it was: the user's texture must not silently become
    // another.
    return Globali::readSnapshot(tempSnapshot());
}

void report(Language::Text message)
{
    platform::services().messageBox(Language::text(message));
}

namespace {

bool isAppFolder(const QByteArray &folder)
{
    const std::optional<platform::FileIdentity> app =
        platform::identityOfPath(QFile::encodeName(platform::services().appFolder()));
    return app && platform::identityOfPath(folder) == app;
}

QString namePart(const QByteArray &path)
{
    return QFile::decodeName(platform::nameOfSystemPath(path));
}

// inAppFolder(the system path of the item's folder) is asked only of the
// name of one of the program's own files.
template <typename InAppFolder>
bool entryRule(const platform::FolderItem &item, InAppFolder inAppFolder)
{
    if (item.typeName() != kTextureType)
        return false;
    const QByteArray path = platform::nativePath(item.pathBytes());
    return !platform::ownfiles::isOwnName(namePart(path)) || !inAppFolder(platform::folderOfSystemPath(path));
}

} // namespace

bool isOwnFile(const platform::FolderItem &folder, const QString &fileName)
{
    return platform::ownfiles::isOwnName(fileName) && isAppFolder(folder);
}

bool writesOverOwnFile(const platform::FolderItem &file)
{
    const QByteArray path = platform::nativePath(file.pathBytes());
    if (path.isEmpty())
        return false;
    // A second name of one of them shares no name with it, only its identity.
    const std::optional<platform::FileIdentity> reached = platform::identityOfPath(path);
    if (reached && platform::ownfiles::isOwnIdentity(QFile::encodeName(platform::services().appFolder()), *reached))
        return true;
    // The writer writes through a link at the name, and a link may dangle:
    // every name along the chain counts.
    const QList<QByteArray> chain = platform::linkChain(path);
    return std::any_of(chain.begin(), chain.end(), [](const QByteArray &name) {
        return platform::ownfiles::isOwnName(namePart(name)) && isAppFolder(platform::folderOfSystemPath(name));
    });
}

bool isAppFolder(const platform::FolderItem &folder)
{
    return isAppFolder(platform::nativePath(folder.pathBytes()));
}

bool isEntry(const platform::FolderItem &item)
{
    return entryRule(item, [](const QByteArray &folder) { return isAppFolder(folder); });
}

bool isEntry(const platform::FolderItem &item, bool inAppFolder)
{
    return entryRule(item, [inAppFolder](const QByteArray &) { return inAppFolder; });
}

std::optional<platform::FolderItem> entryAt(int position, const QString &name)
{
    const std::optional<platform::FolderItem> item = cartella.item(position);
    if (!item || item->name() != name || !isEntry(*item))
        return std::nullopt;
    return item;
}

} // namespace modbrowser
