#pragma once

#include "platform/picture.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class FolderItem;
}

// The one texture document held in memory and the state of the run. Every
// subsystem reads and writes these tables and variables directly; row i is
// index i of dati, mappa and fmappa, which are always resized together.
namespace Globali {

constexpr int kFields = 24;
constexpr int kSlots = 5;

using Row = std::array<int32_t, kFields>;
using RowPictures = std::array<Picture, kSlots>;
using RowRefs = std::array<QString, kSlots>;

// Fields: 0 border, 1 height, 2-4 tile widths, 5 offset %, 6-20 colours of
// slots 0-4 (3s+6..3s+8), 21-23 tile shapes.
extern std::vector<Row> dati;
extern std::vector<RowPictures> mappa;
extern std::vector<RowRefs> fmappa;

extern std::array<QColor, 6> colore;
// The built-in textures by number, 1 to 22 (0 is none).
using Textures = std::array<Picture, 23>;
extern Textures texture;
extern Picture disegno;

extern int qdati;
extern int puntatore;
extern int textindex;
extern QString nometexture;
// The folder of the file the document was last read from or saved to, where
// Save proposes to write it again; empty for a document of no file.
extern QString documentFolder;
// A document's display name: its file name less the last four characters.
QString displayName(const platform::FolderItem &file);
// Names the document after the file it was read from or written to: its
// display name, and the file's folder as the document's own.
void nameDocumentAfter(const platform::FolderItem &file);
extern int zoom;
extern int scala;
extern bool ruotato;
extern int lingua;
extern bool controllo;
extern bool undosi;
extern bool undoactive;
extern int lastlist;

// The name of a new document.
inline const QString kUntitledName = QStringLiteral("Texture");

// Reference prefix of a built-in texture: "xxintmappaxx" followed by 1..22.
inline const QString kBuiltinPrefix = QStringLiteral("xxintmappaxx");

// The values an added row receives.
Row newRowFields();
// The text of a row's line in the row list.
QString rowLine(int32_t height);

// The picture of a row's slot; none for a row beyond the tables.
Picture slotPicture(int row, int slot);
// The same of any document's pictures, without taking a share of it.
const Picture &slotPicture(const std::vector<RowPictures> &pictures, int row, int slot);

// Sizes the three row tables to n rows, every field 0, no pictures, empty
// references.
void resizeRows(int n);

// Starts a new, empty document.
void nuovonuovo();

// Creates the tables with their initial bounds and every variable at its
// zero value, as before the application opens.
void initialise();

} // namespace Globali
