#include "catalogue/modbrowser.h"

#include <QDir>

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
    return platform::FolderItem::inAppFolder(kTempSnapshot);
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

std::vector<platform::FolderItem> folderItems(const platform::FolderItem &folder)
{
    std::vector<platform::FolderItem> items;
    if (!folder.isFolder())
        return items;
    // The same filter and order as FolderItem::item; a test holds them together.
    const QStringList names = QDir(folder.absolutePath())
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                             QDir::Name);
    items.reserve(size_t(names.size()));
    for (const QString &name : names)
        items.push_back(folder.child(name));
    return items;
}

std::optional<platform::FolderItem> entryAt(int position, const QString &name)
{
    const std::optional<platform::FolderItem> item = cartella.item(position);
    if (!item || item->name() != name || item->typeName() != kTextureType)
        return std::nullopt;
    return item;
}

} // namespace modbrowser
