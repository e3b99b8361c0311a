#pragma once

#include "core/globali.h"
#include "platform/folderitem.h"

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
// Never fails: missing lines read as empty, non-numbers as 0.
Content read(QIODevice *device);

} // namespace DocumentFile

namespace Globali {

// Writes the whole document into the file; false (and the earlier file left
// as it was) when it cannot be written.
bool salva_presentazione(const platform::FolderItem &file);

// Replaces the document and the row list by the file's content; does nothing
// for none. Neither redraws nor names the document.
void apri_presentazione(const std::optional<platform::FolderItem> &file);

// The picture a slot reference names, as the reader resolves it.
Picture resolveReference(const QString &reference);

} // namespace Globali
