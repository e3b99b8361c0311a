#pragma once

#include "core/globali.h"
#include "core/language.h"
#include "platform/folderitem.h"
#include "platform/picture.h"

#include <QString>
#include <optional>
#include <vector>

// The catalogue's state: its folder, the entries found by the last rescan
// with their thumbnails (both tables indexed from 1), the paging position and
// the picture being drawn.
class QImage;
class QThreadPool;
class RowTiles;
namespace platform {
class PictureCache;
}

namespace modbrowser {

extern platform::FolderItem cartella; // the catalogue folder
extern QString cartpa;                 // its path, as the preferences keep it
extern int qbrow;                      // entries found by the last rescan
// By entry (from 1): the entry's position among all the folder's items, as
// FolderItem::item counts them.
extern std::vector<int> qitem;
// By entry (from 1): its thumbnail; none where none could be made.
extern std::vector<Picture> miniatura;
extern int qpoint;      // the entry shown in the first well
extern int qelimina;    // the folder position of the entry last clicked; 0 for none
extern Picture disegnino; // the thumbnail being drawn
extern int qundo;       // the rows of the user's texture when the catalogue was entered

// Beside qitem, indexed from 1: the file name each entry had at the rescan,
// so a click or a deletion can tell that the folder changed from outside.
extern std::vector<QString> entryNames;
// The file name of the entry last clicked (empty with qelimina 0).
extern QString selectedName;

// The type name that makes a folder item a catalogue entry.
inline const QString kTextureType = QStringLiteral("zellaro/texture");

// The user's texture while the catalogue is shown (Globali::kTempFile).
platform::FolderItem tempSnapshot();
// Reads the temporary snapshot into the document; false, with the document
// untouched, when it cannot be read back.
bool readTempSnapshot();

// Whether a folder item is a catalogue entry: a texture document that is not
// one of the program's own files (platform/ownfiles.h). Every listing,
// count, click and deletion of the catalogue asks this.
bool isEntry(const platform::FolderItem &item);
// isEntry() for an item of a folder already known to be the application's
// folder or not: it resolves no path and reads no global, so a rescan asks
// it of every item at once.
bool isEntry(const platform::FolderItem &item, bool inAppFolder);
// Whether the folder is the application's folder, however it is reached
// (a link, "..", a bind mount): the two are compared by device and inode.
bool isAppFolder(const platform::FolderItem &folder);
// Whether a file of that name in that folder would be one of the program's
// own files, whatever its case.
bool isOwnFile(const platform::FolderItem &folder, const QString &fileName);

// Whether writing the file would write over one of the program's own files:
// its name is one of theirs in the application's folder, however that is
// reached, it is a link to one, dangling or not, or it is one under another
// name (a hard link). Save, Export and the catalogue's store ask this of
// their target.
bool writesOverOwnFile(const platform::FolderItem &file);

// Shows the message in the current language.
void report(Language::Text message);

// Creates the tables with upper bound 0 and the rest at zero values.
void initialise();

// What a rescan finds in a folder, entry by entry in folder order: the
// entry's position among all the folder's items (from 1), its file name and
// its thumbnail (none when none can be made).
struct Scan {
    std::vector<int> positions;
    std::vector<QString> names;
    std::vector<Picture> thumbnails;
};
// Reads every entry of the folder into a model of its own and draws its
// thumbnail, on the pool's threads (on this one without a pool); the cache
// decodes a picture that several entries name once. Then loads the last
// entry into the document in memory, as reading them all through it would
// have left it.
Scan scanFolder(const platform::FolderItem &folder, QThreadPool *pool, platform::PictureCache &cache);

// Rescans the catalogue folder: loads each texture document into the one
// document in memory, draws its thumbnail and fills the wells from entry 1.
void refrethumb();
// Fills the eight wells with the thumbnails of entries start to start + 7.
void refreparziale(int start);

// The item at that position of the catalogue folder, only while it is still
// the texture document of that name that stood there.
std::optional<platform::FolderItem> entryAt(int position, const QString &name);

// A document as the thumbnail renderer reads it: the one in memory, or an
// entry read into a model of its own.
struct ThumbnailSource {
    const std::vector<Globali::Row> &rows;
    int qdati;
    const std::vector<Globali::RowPictures> &pictures;
};
// Renders the document in memory into a new thumbnail, disegnino; leaves
// none there when no thumbnail can be made.
void nonvisualizza();
// The same for any document, into a thumbnail of its own, fitted to 84 by
// 60; none when none can be made. Reads no global, so the rescan draws many
// documents at once.
Picture nonvisualizza(const ThumbnailSource &document);

// The tile painter's use on a thumbnail: on disegnino for the document in
// memory, or as a thumbnail is rendered, through tiles made on its picture
// for its document's rows, which keep each tile prepared for all the places
// of its row.
void mattoncino(int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height);
void mattoncino(RowTiles &tiles, int row, int slot, const Picture &picture, qint64 x, qint64 y, qint64 width,
                qint64 height);

} // namespace modbrowser
