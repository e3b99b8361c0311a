#pragma once

#include "core/globali.h"
#include "core/language.h"
#include "platform/folderitem.h"
#include "platform/picturecache.h"

#include <QByteArray>
#include <optional>

class QIODevice;

// The texture document file: one value per line, every line ended by a
// carriage return. Line 1 is the index of the last row; then 26 lines per row
// (fields 0-20, the five slot references); then fields 21-23 of every row.
namespace DocumentFile {

// A damaged file can announce any number of rows; past this many it reads as
// a document without rows rather than allocating without bound.
constexpr int kMaxRows = 10000;

struct Content {
    int qdati = -1; // index of the last row, -1 for none
    std::vector<Globali::Row> rows;
    std::vector<Globali::RowRefs> refs;
};

QByteArray write(const std::vector<Globali::Row> &rows, const std::vector<Globali::RowRefs> &refs, int qdati);
// Never fails: missing lines read as empty, non-numbers as 0. A slot
// reference keeps the bytes of its line, one character per byte.
Content read(QIODevice *device);

// The slot pictures that the references name, as one read of the cache: no
// model, row list or window is touched, so any thread may call it (after the
// built-in texture table is filled). Built-in textures come from the table
// given, Globali::texture or a worker's own copy of it.
std::vector<Globali::RowPictures> pictures(const std::vector<Globali::RowRefs> &refs, platform::PictureCache &cache,
                                           const Globali::Textures &textures = Globali::texture);

} // namespace DocumentFile

namespace Globali {

// Where a save in place keeps a document's old content when the document's
// own folder takes no new file: the application's folder. Every write of a
// document and every look for its kept copy names this one.
QString keepFolder();

// Writes the whole document into the file, keeping a copy of its old content
// in the keep folder where the file's own folder takes none (see
// FolderItem::writeAtomically); on failure the earlier file is left as it
// was, or, as the result tells, its old content is in that copy.
platform::FileWriter::Result salva_presentazione(const platform::FolderItem &file);
// What the user is told of a document write that failed: where the copy of
// the file's old content that the writer left or found is, for the user to
// judge, or which link it would not follow and whose it is, or else the
// failure given.
QString failedWriteMessage(const platform::FileWriter::Result &written, Language::Text failed);
// What the user is told on opening a document that a save which did not
// finish left a copy of: where its old content is. None without a copy.
std::optional<QString> keptCopyNotice(const platform::FolderItem &document);
// Writes the document as one of the program's own snapshot files (see
// FolderItem::writeOwnFile); false when it cannot be written. Only a file of
// this run alone may skip the sync to disk.
bool saveSnapshot(const platform::FolderItem &file, platform::FolderItem::Sync sync = platform::FolderItem::Sync::ToDisk);

// What the reader does when the file cannot be opened (missing, not a
// regular file, unreadable): leave the empty document of its reset, or leave
// the document as it was, the file being tried before anything is reset.
enum class Unopenable { Empties, Keeps };

// Replaces the document and the row list by the file's content; does nothing
// for none. Neither redraws nor names the document. Picture files come from
// the cache when one is given (several reads may share one), else from a
// cache of this read alone. Whether the file was read.
bool apri_presentazione(const std::optional<platform::FolderItem> &file, Unopenable unopenable = Unopenable::Empties);
bool apri_presentazione(const std::optional<platform::FolderItem> &file, platform::PictureCache &cache,
                        Unopenable unopenable = Unopenable::Empties);
// The same for one of the program's own snapshots, read only when it is the
// user's own regular file (never through a link): anything else leaves the
// document as it was, as a missing file does.
bool readSnapshot(const platform::FolderItem &snapshot);

// The picture a slot reference names, as the reader resolves it: a missing
// file, or one past the read's memory bound, gives the notfound placeholder.
Picture resolveReference(const QString &reference, platform::PictureCache::Read &read,
                         const Textures &textures = texture);
Picture resolveReference(const QString &reference);

} // namespace Globali
