/*
 * Defines the global document tables and run state, and the functions that size, reset and name
 * them; resizeRows keeps dati, mappa and fmappa the same length.
 */
#include "core/globali.h"

#include "core/renderer.h"
#include "core/rowlist.h"
#include "platform/folderitem.h"

#include <QFileInfo>

namespace Globali {

std::vector<Row> dati;
std::vector<RowPictures> mappa;
std::vector<RowRefs> fmappa;

std::array<QColor, 6> colore;
Textures texture;
Picture disegno;

int qdati = 0;
int puntatore = 0;
int textindex = 0;
QString nometexture;
QString documentFolder;
int zoom = 0;
int scala = 0;
bool ruotato = false;
int lingua = 0;
bool controllo = false;
bool undosi = false;
bool undoactive = false;
int lastlist = 0;

Row newRowFields()
{
    Row row{};
    row[0] = 1;
    row[1] = row[2] = row[3] = row[4] = 200;
    row[5] = 0;
    row[6] = row[7] = row[8] = 127;
    // Slot 0 keeps 127,127,127 from above. Slots 1-4 get 127,63,63: slot 1 in fields 9-11, slot 4
    // in fields 18-20.
    for (int slot = 1; slot < kSlots; ++slot) {
        row[size_t(3 * slot + 6)] = 127;
        row[size_t(3 * slot + 7)] = 63;
        row[size_t(3 * slot + 8)] = 63;
    }
    return row;
}

QString rowLine(int32_t height)
{
    return QString::number(height) + QStringLiteral(" pixels/mm.");
}

Picture slotPicture(int row, int slot)
{
    return slotPicture(mappa, row, slot);
}

const Picture &slotPicture(const std::vector<RowPictures> &pictures, int row, int slot)
{
    static const Picture none;
    // A negative row becomes a huge size_t, so it also gives the static empty picture, which
    // outlives the call.
    return size_t(row) < pictures.size() ? pictures[size_t(row)][size_t(slot)] : none;
}

void resizeRows(int n)
{
    const size_t rows = size_t(qMax(0, n));
    dati.assign(rows, Row{});
    mappa.assign(rows, RowPictures{});
    fmappa.assign(rows, RowRefs{});
}

QString displayName(const platform::FolderItem &file)
{
    const QString name = file.name();
    // "Bricks.kq4" gives "Bricks"; a name of four characters or fewer gives an empty string.
    return name.left(qMax<qsizetype>(0, name.size() - 4));
}

void nameDocumentAfter(const platform::FolderItem &file)
{
    nometexture = displayName(file);
    // Gives the folder holding the file, taken from the file's absolute path.
    documentFolder = QFileInfo(file.absolutePath()).absolutePath();
}

// Unlike initialise, this also empties the row list, names the document kUntitledName, calls
// visualizza(true), and sets zoom to 1 and undosi to true.
void nuovonuovo()
{
    rowList().removeAll();
    qdati = 0;
    resizeRows(1);
    nometexture = kUntitledName;
    documentFolder.clear();
    disegno.reset();
    visualizza(true);
    zoom = 1;
    lastlist = 0;
    undosi = true;
    undoactive = false;
}

void initialise()
{
    resizeRows(1);
    colore.fill(QColor(0, 0, 0));
    texture.fill(Picture());
    disegno.reset();
    qdati = 0;
    puntatore = 0;
    textindex = 0;
    nometexture.clear();
    documentFolder.clear();
    zoom = 0;
    scala = 0;
    ruotato = false;
    lingua = 0;
    controllo = false;
    undosi = false;
    undoactive = false;
    lastlist = 0;
}

} // namespace Globali
